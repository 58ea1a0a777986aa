// The file an item is extracted to is worked out from the name stored in the archive, which
// is the archive maker's text. Whatever the name, the target is refused (empty) or lies inside
// the destination: canonical, below the destination folder, never with a ".." component.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "engine/model/ExtractionState.h"
#include "platform/FileUtils.h"
#include "fuzz/FuzzCheck.h"

using namespace vaz;

namespace {

bool HasDotDotComponent(const std::string& path) {
  return path == ".." || path.starts_with("../") || path.find("/../") != std::string::npos || path.ends_with("/..");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  FuzzedDataProvider input(data, size);
  // Relative destinations are taken from the working folder, so both kinds come up.
  const std::string destination = input.ConsumeRandomLengthString(64);
  const std::string name = input.ConsumeRemainingBytesAsString();

  const std::string target = ExtractionTargetName(destination, name);
  if (target.empty()) return 0;
  VAZ_FUZZ_CHECK(!name.starts_with('/'));
  const std::string folder = ExcludeTrailingPathDelimiter(ExpandFileName(destination));
  VAZ_FUZZ_CHECK(target == folder || target == folder + "/" || target.starts_with(IncludeTrailingPathDelimiter(folder)));
  VAZ_FUZZ_CHECK(!HasDotDotComponent(target));
  VAZ_FUZZ_CHECK(CanonicalPath(target) == target);
  // The part below the destination is the stored name, made canonical.
  const std::string below = target.substr(std::min(target.size(), IncludeTrailingPathDelimiter(folder).size()));
  VAZ_FUZZ_CHECK(below == CanonicalPath(name));
  return 0;
}
