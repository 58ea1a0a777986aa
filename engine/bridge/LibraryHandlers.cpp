/*
 * Asks the loaded library, handler by handler, for the properties that describe its archive
 * formats and gathers them into records. Small readers turn a property into text, raw bytes or a
 * number, all fetching through one function that checks the result; two splitters then break up
 * word lists and packed signatures. ListLibraryHandlers drives them in one loop and requires the
 * library first, because the readers call its functions directly. A property of an unacceptable
 * type or size ends the whole listing instead of skipping that handler.
 */
#include "LibraryHandlers.h"

#include <cstring>

#include "ItemPropertyReaders.h"
#include "ResultCheck.h"
#include "SevenzipHandler.h"
#include <vazarchive/model/Errors.h>
#include "Library.h"
#include "PropIds.h"
#include "Utf.h"
#include "Values.h"

namespace vaz {

namespace {

TPropVariant HandlerProperty(UInt32 Index, PROPID Id) {
  TPropVariant value;
  CheckSevenzipResult(SevenzipFunctions().GetHandlerProperty2(Index, Id, value.Put()));
  return value;
}

// Class ids and signatures come back as raw bytes in a string, not as text.
TDynByteArray HandlerBytes(UInt32 Index, PROPID Id) {
  TPropVariant value = HandlerProperty(Index, Id);
  if (value.Type() == VT_EMPTY) return {};
  if (value.Type() != VT_BSTR) RaiseUnknownValueType(value.Type(), Id);
  const auto* bytes = reinterpret_cast<const uint8_t*>(value.Value().bstrVal);
  // The length is the string's stored byte count and not the distance to a terminator, because the
  // bytes may include zeros.
  return TDynByteArray(bytes, bytes + SevenzipFunctions().SysStringByteLen(value.Value().bstrVal));
}

std::string HandlerText(UInt32 Index, PROPID Id) {
  TPropVariant value = HandlerProperty(Index, Id);
  if (value.Type() == VT_EMPTY) return {};
  if (value.Type() != VT_BSTR) RaiseUnknownValueType(value.Type(), Id);
  return WideToUtf8(value.Value().bstrVal);
}

// Serves numeric and yes/no properties alike: true counts as 1, and an absent value or any other
// type as 0, where the text and byte readers would raise for a wrong type.
uint32_t HandlerNumber(UInt32 Index, PROPID Id) {
  TPropVariant value = HandlerProperty(Index, Id);
  if (value.Type() == VT_UI4) return value.Value().ulVal;
  if (value.Type() == VT_BOOL) return value.Value().boolVal != 0;
  return 0;
}

std::vector<std::string> SplitWords(const std::string& Text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < Text.size()) {
    const size_t end = Text.find(' ', at);
    const std::string word = Text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Repeated blanks yield empty pieces, which are dropped: "7z  zip " gives just "7z" and "zip".
    if (!word.empty()) words.push_back(word);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return words;
}

// Several signatures are packed as a length byte followed by that many bytes, each.
std::vector<TDynByteArray> UnpackSignatures(const TDynByteArray& Packed) {
  std::vector<TDynByteArray> signatures;
  for (size_t at = 0; at < Packed.size();) {
    const size_t length = Packed[at++];
    // A zero length, or one reaching past the end, stops the walk and keeps what was found so far.
    // With the five bytes 2 A B 3 C, the first signature is A B; the next would end at 7, so the
    // loop breaks.
    if (length == 0 || at + length > Packed.size()) break;
    signatures.emplace_back(Packed.begin() + static_cast<std::ptrdiff_t>(at),
                            Packed.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return signatures;
}

}  // namespace

std::vector<TVazLibraryHandler> ListLibraryHandlers() {
  RequireSevenzipLibrary();
  UInt32 count = 0;
  CheckSevenzipResult(SevenzipFunctions().GetNumberOfFormats(&count));
  std::vector<TVazLibraryHandler> handlers;
  handlers.reserve(count);
  for (UInt32 i = 0; i < count; ++i) {
    TVazLibraryHandler h;
    h.Name = HandlerText(i, NHandlerPropID::kName);
    const TDynByteArray id = HandlerBytes(i, NHandlerPropID::kClassID);
    // The bytes are copied straight over the id, so their number has to match its size exactly; an
    // absent class id arrives as no bytes and raises here too.
    if (id.size() != sizeof(TGUID)) throw EVazCompressionError("Data error");
    std::memcpy(&h.ClassId, id.data(), sizeof(TGUID));
    h.Extensions = SplitWords(HandlerText(i, NHandlerPropID::kExtension));
    // One word per extension; "*" where the item keeps the archive's name less the extension.
    std::vector<std::string> added = SplitWords(HandlerText(i, NHandlerPropID::kAddExtension));
    // Sized by the extensions so that both lists pair up by index: "gz tgz" with "* .tar" gives ""
    // and ".tar". Missing words leave "", surplus ones are ignored.
    h.AddExtensions.resize(h.Extensions.size());
    for (size_t e = 0; e < h.Extensions.size() && e < added.size(); ++e)
      if (added[e] != "*") h.AddExtensions[e] = added[e];
    h.CanUpdate = HandlerNumber(i, NHandlerPropID::kUpdate) != 0;
    h.Flags = HandlerNumber(i, NHandlerPropID::kFlags);
    // A single signature takes precedence; the packed list is read only when there is none, and
    // the flag is set only if that list yields something.
    if (TDynByteArray one = HandlerBytes(i, NHandlerPropID::kSignature); !one.empty()) {
      h.Signatures.push_back(std::move(one));
    } else {
      h.Signatures = UnpackSignatures(HandlerBytes(i, NHandlerPropID::kMultiSignature));
      h.MultipleSignatures = !h.Signatures.empty();
    }
    h.SignatureOffset = HandlerNumber(i, NHandlerPropID::kSignatureOffset);
    handlers.push_back(std::move(h));
  }
  return handlers;
}

}  // namespace vaz
