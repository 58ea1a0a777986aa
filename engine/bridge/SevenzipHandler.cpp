/*
 * Gets a format's handler object from the 7z library and turns a missing library or a refused
 * class into an EVazCompressionError. CreateSevenzipHandler loads the library before it uses the
 * function table, so callers need no loading step of their own.
 */
#include "SevenzipHandler.h"

#include <vazarchive/bridge/SevenzipLibrary.h>

#include "FormatSignature.h"
#include <vazarchive/model/Errors.h>
#include "Library.h"

namespace vaz {

// Defined where TVazSevenzipHandler is a complete type, which delete needs to run the destructors
// of its members.
void TVazSevenzipHandlerRelease::operator()(TVazSevenzipHandler* Handler) const noexcept { delete Handler; }

void SetSevenzipLibraryLocation(const std::string& Path) { SetSevenzipLibraryPath(Path); }

void RequireSevenzipLibrary() {
  // The paths tried and why each failed follow the fixed text, so that the user can mend it.
  if (!LoadSevenzipLibrary()) throw EVazCompressionError("Sevenzip: Failed to load 7z.dll (" + SevenzipLoadError() + ")");
}

std::string HandlerFailureMessage(const char* MessageFormat, const TGUID& ClassId) {
  std::string message = MessageFormat;
  const size_t at = message.find("%s");
  // Fills the first %s only; a format without one is returned as it stands.
  if (at != std::string::npos) message.replace(at, 2, GUIDToString(ClassId));
  return message;
}

template <class I>
TComPtr<I> CreateSevenzipHandler(const TGUID& ClassId, const char* MessageFormat) {
  RequireSevenzipLibrary();
  TComPtr<I> handler;
  const HRESULT result = SevenzipFunctions().CreateObject(&ClassId, &I::IID, handler.PutVoid());
  // An S_OK that comes with no object counts as a failure too.
  if (result != S_OK || !handler) {
    handler.Reset();
    throw EVazCompressionError(HandlerFailureMessage(MessageFormat, ClassId));
  }
  return handler;
}

// The template's body is visible only in this file, so a further interface needs its own line here
// to link.
template TComPtr<IInArchive> CreateSevenzipHandler<IInArchive>(const TGUID&, const char*);
template TComPtr<IOutArchive> CreateSevenzipHandler<IOutArchive>(const TGUID&, const char*);

TDynByteArray SevenzipClassSignature(const TVazArchiveClassInfo& Class) {
  return FindFormatSignature(Class.ArchiveCLSID);
}

}  // namespace vaz
