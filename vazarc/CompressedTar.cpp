#include "vazarc/CompressedTar.h"

#include <algorithm>
#include <iterator>
#include <thread>

#include <vazarchive/platform/CaseFold.h>
#include "FileUtils.h"
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Engine.h"
#include "vazarc/Settings.h"

namespace vaz::cli {
namespace {

struct TSuffix {
  std::string_view Suffix;
  std::string_view Outer;
};

// The names tar users give; whether the outer format can be written is the registry's answer.
constexpr TSuffix kSuffixes[] = {
    {".tar.gz", "gzip"},  {".tgz", "gzip"}, {".tar.bz2", "bzip2"}, {".tbz2", "bzip2"}, {".tbz", "bzip2"},
    {".tar.xz", "xz"},    {".txz", "xz"},   {".tar.zst", "zstd"},  {".tzst", "zstd"},  {".tar.lzma", "lzma"},
    {".tar.Z", "Z"},      {".taz", "Z"},
};

}  // namespace

TCompressedTarName CompressedTarName(const std::string& archiveName) {
  const std::string name = ExtractFileName(archiveName);
  for (const TSuffix& s : kSuffixes) {
    if (name.size() <= s.Suffix.size()) continue;
    const std::string_view tail = std::string_view(name).substr(name.size() - s.Suffix.size());
    if (!SameText(tail, s.Suffix)) continue;
    const std::string outer(s.Outer);
    const bool writable = static_cast<bool>(FindCompressFormatByShortName(GetFormatRegistry(), outer));
    return {outer, writable, name.substr(0, name.size() - s.Suffix.size()) + ".tar"};
  }
  return {};
}

void CompressInParts(TVazNestedCompression& nested, const TVazCompressArchive& outer, const TCommandLine& cl) {
  if (!SameText(FormatLabel(outer.ClassInfo()), "gzip")) return;
  const TVazCompressArchiveClass gzip = FindCompressFormatByShortName(GetFormatRegistry(), "gzip");
  const auto threads = static_cast<int32_t>(std::thread::hardware_concurrency());
  if (!gzip || threads < 2) return;
  // Large enough that a part's own header and the history it starts without cost nothing
  // (well under 0.1 %), small enough that every core gets parts of a tar of some MiB.
  constexpr int64_t kPartSize = 1 << 20;
  nested.SetParallelParts(threads, kPartSize, [gzip, &cl](TStream* output) {
    std::unique_ptr<TVazCompressArchive> part = gzip.Create(output, 0, false);
    ApplySettings(*part, cl, false);
    return part;
  });
}

bool IsSingleStreamFormat(std::string_view shortName) {
  return std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                     [&](const TSuffix& s) { return SameText(s.Outer, shortName); });
}

}  // namespace vaz::cli
