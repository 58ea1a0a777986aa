#include "vazarc/CompressedTar.h"

#include <string_view>

#include <vazarchive/platform/CaseFold.h>
#include "FileUtils.h"

namespace vaz::cli {
namespace {

struct TSuffix {
  std::string_view Suffix;
  std::string_view Outer;
  bool Writable;
};

// The library writes gzip, bzip2 and xz, and only reads the others.
constexpr TSuffix kSuffixes[] = {
    {".tar.gz", "gzip", true},   {".tgz", "gzip", true},        {".tar.bz2", "bzip2", true},
    {".tbz2", "bzip2", true},    {".tbz", "bzip2", true},       {".tar.xz", "xz", true},
    {".txz", "xz", true},        {".tar.zst", "zstd", false},   {".tar.lzma", "lzma", false},
    {".tar.Z", "Z", false},      {".taz", "Z", false},
};

}  // namespace

TCompressedTarName CompressedTarName(const std::string& archiveName) {
  const std::string name = ExtractFileName(archiveName);
  for (const TSuffix& s : kSuffixes) {
    if (name.size() <= s.Suffix.size()) continue;
    const std::string_view tail = std::string_view(name).substr(name.size() - s.Suffix.size());
    if (!SameText(tail, s.Suffix)) continue;
    return {std::string(s.Outer), s.Writable, name.substr(0, name.size() - s.Suffix.size()) + ".tar"};
  }
  return {};
}

}  // namespace vaz::cli
