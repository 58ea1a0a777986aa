/*
 * Searches the loaded library's handlers by class id; a handler marked as having multiple
 * signatures gives an empty result, like an unknown one.
 */
#include "FormatSignature.h"

#include "LibraryHandlers.h"
#include "Library.h"

namespace vaz {

TDynByteArray FindFormatSignature(const TGUID& ClassId) {
  if (!IsSevenzipLibraryLoaded()) return {};
  for (const TVazLibraryHandler& handler : ListLibraryHandlers())
    if (handler.ClassId == ClassId)
      return handler.Signatures.empty() || handler.MultipleSignatures ? TDynByteArray{} : handler.Signatures.front();
  return {};
}

}  // namespace vaz
