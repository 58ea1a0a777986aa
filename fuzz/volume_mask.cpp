// Volume name masks are user text. A mask is either refused with the engine's error, by the
// parser and by an archive made on it alike, or accepted; an accepted mask is a format with one
// integer conversion, so the C library's own formatting of the whole mask is the expected name.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/model/VolumeMask.h>
#include "fuzz/FuzzCheck.h"

using namespace vaz;

namespace {

bool Unsigned(const std::string& mask) {
  // The conversion letter is the first of these after the single unescaped '%'.
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '%') continue;
    if (i + 1 < mask.size() && mask[i + 1] == '%') {
      ++i;
      continue;
    }
    const size_t letter = mask.find_first_of("diuoxX", i + 1);
    return mask[letter] != 'd' && mask[letter] != 'i';
  }
  std::abort();
}

std::string Expected(const std::string& mask, int32_t number) {
  char buffer[512];
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
  const int length = Unsigned(mask) ? std::snprintf(buffer, sizeof buffer, mask.c_str(), static_cast<unsigned>(number))
                                    : std::snprintf(buffer, sizeof buffer, mask.c_str(), number);
#pragma clang diagnostic pop
  VAZ_FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < sizeof buffer);
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const std::string mask(reinterpret_cast<const char*>(data), size);
  const auto parsed = TVazVolumeMask::Parse(mask);
  bool raised = false;
  try {
    TVazVolumeMask::ParseOrRaise(mask);
  } catch (const EVazCompressionError&) {
    raised = true;
  }
  VAZ_FUZZ_CHECK(raised != parsed.has_value());

  std::unique_ptr<TVazZipCompressArchive> archive;
  try {
    archive = ClassOf<TVazZipCompressArchive>().Create(mask, 0, true);
  } catch (const EVazCompressionError&) {
    VAZ_FUZZ_CHECK(!parsed);
    return 0;
  }
  VAZ_FUZZ_CHECK(parsed && archive->VolumeFileNameMask() == mask);
  if (mask.empty()) {
    VAZ_FUZZ_CHECK(parsed->Format(1).empty() && archive->VolumeMaskName(0).empty());
    return 0;
  }
  // A NUL byte ends the text for the C library, not for the mask.
  const bool comparable = std::memchr(data, 0, size) == nullptr;
  for (const int32_t number : {0, 1, 7, 999, 1000, -1, INT_MAX, INT_MIN}) {
    const std::string name = parsed->Format(number);
    VAZ_FUZZ_CHECK(!comparable || name == Expected(mask, number));
  }
  archive->SetVolumeIndexOffset(1);
  VAZ_FUZZ_CHECK(archive->VolumeMaskName(0) == parsed->Format(1));
  return 0;
}
