#include "FormatSignature.h"

#include <cstring>

#include "ItemPropertyReaders.h"
#include "ResultCheck.h"
#include <vazarchive/model/Errors.h>
#include "Library.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {

TDynByteArray FindFormatSignature(const TGUID& ClassId) {
  if (!IsSevenzipLibraryLoaded()) return {};
  const TSevenzipFunctions& library = SevenzipFunctions();
  UInt32 count = 0;
  CheckSevenzipResult(library.GetNumberOfFormats(&count));
  for (UInt32 i = 0; i < count; ++i) {
    TPropVariant id;
    CheckSevenzipResult(library.GetHandlerProperty2(i, NHandlerPropID::kClassID, id.Put()));
    if (id.Type() != VT_BSTR) RaiseUnknownValueType(id.Type(), NHandlerPropID::kClassID);
    // Class ids come back as raw bytes in a string, not as text.
    if (library.SysStringByteLen(id.Value().bstrVal) != sizeof(TGUID)) throw EVazCompressionError("Data error");
    if (std::memcmp(id.Value().bstrVal, &ClassId, sizeof(TGUID)) != 0) continue;

    TPropVariant signature;
    CheckSevenzipResult(library.GetHandlerProperty2(i, NHandlerPropID::kSignature, signature.Put()));
    if (signature.Type() == VT_EMPTY) return {};
    if (signature.Type() != VT_BSTR) RaiseUnknownValueType(signature.Type(), NHandlerPropID::kSignature);
    const auto* bytes = reinterpret_cast<const uint8_t*>(signature.Value().bstrVal);
    return TDynByteArray(bytes, bytes + library.SysStringByteLen(signature.Value().bstrVal));
  }
  return {};
}

}  // namespace vaz
