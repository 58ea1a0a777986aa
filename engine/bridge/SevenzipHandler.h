#pragma once
// Creating a format's handler object in the library, and the class-level signature answer
// shared by every library-backed archive class.
#include <string>

#include "engine/model/ArchiveClass.h"
#include "sevenzip/ComPtr.h"
#include "sevenzip/Interfaces.h"

namespace vaz {

// Loads the library when needed ("Sevenzip: Failed to load 7z.dll").
void RequireSevenzipLibrary();

// The handler of ClassId answering interface I; raises EVazCompressionError with
// MessageFormat (one %s for the class id text) when the library gives none.
template <class I>
TComPtr<I> CreateSevenzipHandler(const TGUID& ClassId, const char* MessageFormat);

// Held, created on first use by CreateSevenzipHandler.
template <class I>
const TComPtr<I>& HeldSevenzipHandler(TComPtr<I>& Held, const TGUID& ClassId, const char* MessageFormat) {
  if (!Held) Held = CreateSevenzipHandler<I>(ClassId, MessageFormat);
  return Held;
}

// "Sevenzip: Failed to get in archive interface for class %s" and its "out" twin.
std::string HandlerFailureMessage(const char* MessageFormat, const TGUID& ClassId);
inline constexpr char kNoInArchiveMessage[] = "Sevenzip: Failed to get in archive interface for class %s";
inline constexpr char kNoOutArchiveMessage[] = "Sevenzip: Failed to get out archive interface for class %s";

// The descriptors' signature function: the bytes the library lists for the class's id.
TDynByteArray SevenzipClassSignature(const TVazArchiveClassInfo& Class);

}  // namespace vaz
