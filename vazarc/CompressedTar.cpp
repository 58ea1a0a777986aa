/*
 * One suffix table serves both lookups: an archive name is matched by its ending to get the outer
 * format and the inner tar's name, and a format name is matched against the table's outer column.
 */
#include "vazarc/CompressedTar.h"

#include <algorithm>
#include <iterator>

#include <vazarchive/platform/CaseFold.h>
#include "PathNames.h"

namespace vaz::cli {
namespace {

struct TSuffix {
  std::string_view Suffix;
  std::string_view Outer;
};

// The names tar users give; whether the outer format can be written is the registry's answer
// (CompressedTarWriting.h).
constexpr TSuffix kSuffixes[] = {
    {".tar.gz", "gzip"},  {".tgz", "gzip"}, {".tar.bz2", "bzip2"}, {".tbz2", "bzip2"}, {".tbz", "bzip2"},
    {".tar.xz", "xz"},    {".txz", "xz"},   {".tar.zst", "zstd"},  {".tzst", "zstd"},  {".tar.lzma", "lzma"},
    {".tar.Z", "Z"},      {".taz", "Z"},
};

}  // namespace

TCompressedTarName CompressedTarName(const std::string& archiveName) {
  const std::string name = ExtractFileName(archiveName);
  for (const TSuffix& s : kSuffixes) {
    // Skips a name that is nothing but the suffix, such as ".tgz", and keeps the unsigned
    // subtraction below from wrapping.
    if (name.size() <= s.Suffix.size()) continue;
    const std::string_view tail = std::string_view(name).substr(name.size() - s.Suffix.size());
    if (!SameText(tail, s.Suffix)) continue;
    // "Backup.TGZ" gives "gzip" and "Backup.tar": 10 - 4 leaves the first 6 characters, their case
    // kept.
    return {std::string(s.Outer), name.substr(0, name.size() - s.Suffix.size()) + ".tar"};
  }
  return {};
}

bool IsSingleStreamFormat(std::string_view shortName) {
  // A row added to the table widens this answer too.
  return std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                     [&](const TSuffix& s) { return SameText(s.Outer, shortName); });
}

}  // namespace vaz::cli
