#include "vazarc/CompressedTarWriting.h"

#include <thread>

#include <vazarchive/platform/CaseFold.h>
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Engine.h"
#include "vazarc/Settings.h"

namespace vaz::cli {

bool OuterFormatWritable(const std::string& shortName) {
  return static_cast<bool>(FindCompressFormatByShortName(GetFormatRegistry(), shortName));
}

void CompressInParts(TVazNestedCompression& nested, const TVazCompressArchive& outer, const TCommandLine& cl) {
  if (!SameText(FormatLabel(outer.ClassInfo()), "gzip")) return;
  const TVazCompressArchiveClass gzip = FindCompressFormatByShortName(GetFormatRegistry(), "gzip");
  const auto threads = static_cast<int32_t>(std::thread::hardware_concurrency());
  if (!gzip || threads < 2) return;
  // Large enough that a part's own header and the history it starts without cost next to
  // nothing (under 0.1 %), small enough that every core gets parts of a tar of some MiB.
  constexpr int64_t kPartSize = 1 << 20;
  nested.SetParallelParts(threads, kPartSize, [gzip, &cl](TStream* output) {
    std::unique_ptr<TVazCompressArchive> part = gzip.Create(output, 0, false);
    ApplySettings(*part, cl, false);
    return part;
  });
}

}  // namespace vaz::cli
