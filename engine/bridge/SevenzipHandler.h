#pragma once
// Creating a format's handler object in the library, and the class-level signature answer
// shared by every library-backed archive class.
#include <memory>
#include <string>

#include <vazarchive/bridge/SevenzipHandlerHolder.h>
#include <vazarchive/model/ArchiveClass.h>
#include "ComPtr.h"
#include "Interfaces.h"
#include "SevenzipInStream.h"

namespace vaz {

class TVazSevenzipCompressArchive;
class TVazSevenzipDecompressArchive;
class TVazSevenzipUpdateArchive;

// What an archive class holds of the library: the format's handler, seen through each interface
// it needs, each asked for on first use, and whether it has been opened over the volumes.
struct TVazSevenzipHandler {
  TComPtr<IInArchive> InArchive;
  TComPtr<IOutArchive> OutArchive;
  TComPtr<IInArchiveGetStream> InArchiveGetStream;
  // The stream the handler was opened over (one of them).
  TComPtr<TVazSevenzipInStream> Volume;
  TComPtr<TVazSevenzipSequentialInStream> OneWayVolume;
  // Where the volume stream and the callbacks of every call of the handler keep their
  // failures; raised by the caller when a call fails.
  TVazKeptFailures Failures = std::make_shared<TVazKeptFailure>();
  bool Opened = false;
};

// The archive's holder, made on first use.
inline TVazSevenzipHandler& HeldHandler(TVazSevenzipHandlerHolder& Held) {
  if (!Held) Held.reset(new TVazSevenzipHandler());
  return *Held;
}

// The archive's handler, created on first use.
const TComPtr<IOutArchive>& SevenzipOutArchive(TVazSevenzipCompressArchive& Archive);
const TComPtr<IInArchive>& SevenzipInArchive(TVazSevenzipDecompressArchive& Archive);
// EInvalidCast when the handler does not offer it.
const TComPtr<IInArchiveGetStream>& SevenzipInArchiveGetStream(TVazSevenzipDecompressArchive& Archive);
const TComPtr<IInArchive>& SevenzipInArchive(TVazSevenzipUpdateArchive& Archive);
// The same handler object seen as a writer.
const TComPtr<IOutArchive>& SevenzipOutArchive(TVazSevenzipUpdateArchive& Archive);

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
