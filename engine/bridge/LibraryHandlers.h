#pragma once
// What the loaded library says of each of its format handlers: the facts by which archives of
// the format are named and recognised, read once per question rather than kept.
#include <cstdint>
#include <string>
#include <vector>

#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/platform/Guid.h>

namespace vaz {

// Flags of the handler's kFlags property that the engine acts on.
namespace NArcInfoFlags {
inline constexpr uint32_t kKeepName = 1u << 0;       // one stream, named after the archive
inline constexpr uint32_t kFindSignature = 1u << 3;  // the signature may stand anywhere
inline constexpr uint32_t kByExtOnlyOpen = 1u << 12; // opened by its name only, never by content
inline constexpr uint32_t kHashHandler = 1u << 13;   // checksums of files, no archive
}  // namespace NArcInfoFlags

struct TVazLibraryHandler {
  std::string Name;  // "zstd", "Rar5"
  TGUID ClassId;
  // One pair per extension: "tzst" with ".tar" (the name its one item gets), "zst" with "".
  std::vector<std::string> Extensions;
  std::vector<std::string> AddExtensions;
  bool CanUpdate = false;
  uint32_t Flags = 0;
  // Each found at SignatureOffset; none for a handler that recognises its data otherwise.
  std::vector<TDynByteArray> Signatures;
  bool MultipleSignatures = false;  // listed as alternatives, none of them the format's own
  uint32_t SignatureOffset = 0;
};

// Every handler in the library's order; loads the library (EVazCompressionError when it
// cannot be loaded).
std::vector<TVazLibraryHandler> ListLibraryHandlers();

}  // namespace vaz
