/*
 * Turns the library's variant values into plain C++ types, and offers readers that fetch a single
 * property and hand the result to a setter. The conversions share one contract: false for an empty
 * value, true with Out filled, and an exception for a type they do not handle. The readers all run
 * through one template, which checks the index, fetches, converts and only then calls the setter.
 * The conversions can also be used alone by code that has already checked the index and fetched
 * the value.
 */
#include "ItemPropertyReaders.h"

#include "LibraryNames.h"

#include <cstdio>

#include "ResultCheck.h"
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/Errors.h>
#include "Utf.h"
#include "Values.h"

namespace vaz {

void RaiseUnknownValueType(VARTYPE Type, PROPID PropID) {
  // The fixed text takes 48 characters and two int values at most 11 each, so with the terminator
  // 71 of the 96 bytes can be used.
  char text[96];
  std::snprintf(text, sizeof text, "Sevenzip: Unknown value type (%d) for property ID %d", static_cast<int>(Type),
                static_cast<int>(PropID));
  throw EVazCompressionError(text);
}

namespace {

bool IsEmpty(const PROPVARIANT& Value) { return Value.vt == VT_EMPTY || Value.vt == VT_NULL; }

// T is deduced from the setter's signature. The item count is asked for again on each call, so
// reading many properties this way costs two library calls apiece.
template <class T, class Convert>
bool ReadItemProperty(IInArchive* Archive, uint32_t Index, PROPID PropID, const std::function<void(T)>& Setter,
                      Convert&& Conversion) {
  CheckArchiveItemIndex(Archive, Index);
  TPropVariant value;
  CheckSevenzipCall(Archive->GetProperty(Index, PropID, value.Put()));
  T converted{};
  // An empty value returns here and an unknown type throws, so in neither case has the setter been
  // called.
  if (!Conversion(value.Value(), PropID, converted)) return false;
  Setter(std::move(converted));
  return true;
}

}  // namespace

void CheckArchiveItemIndex(IInArchive* Archive, uint32_t Index) {
  UInt32 count = 0;
  CheckSevenzipCall(Archive->GetNumberOfItems(&count));
  // Valid indices run from 0 to count - 1: with three items 2 passes and 3 raises, and an empty
  // archive refuses every index.
  if (Index >= count) RaiseListError(Index);
}

bool PropVariantToText(const PROPVARIANT& Value, PROPID PropID, std::string& Out) {
  switch (Value.vt) {
    case VT_EMPTY:
    case VT_NULL: return false;
    case VT_I1: Out = std::to_string(Value.cVal); return true;
    case VT_I2: Out = std::to_string(Value.iVal); return true;
    case VT_I4:
    case VT_INT: Out = std::to_string(Value.lVal); return true;
    case VT_UI1: Out = std::to_string(Value.bVal); return true;
    case VT_UI2: Out = std::to_string(Value.uiVal); return true;
    case VT_UI4:
    case VT_UINT: Out = std::to_string(Value.ulVal); return true;
    case VT_I8:
    case VT_UI8: Out = std::to_string(Value.hVal); return true;
    case VT_BSTR:
    // A null pointer under a string type counts as a present but empty text, so the result is
    // true, unlike for VT_EMPTY.
    case VT_LPWSTR: Out = Value.pwszVal ? WideToUtf8(Value.pwszVal) : std::string(); return true;
    // The system's 8-bit code page is UTF-8 here.
    case VT_LPSTR: Out = Value.pszVal ? std::string(Value.pszVal) : std::string(); return true;
    default: RaiseUnknownValueType(Value.vt, PropID);
  }
}

// The cases must match those of PropVariantToText: a type added to one and not the other would
// make this answer differ from the real conversion.
bool PropVariantHoldsText(const PROPVARIANT& Value, PROPID PropID, bool Name) {
  switch (Value.vt) {
    case VT_EMPTY:
    case VT_NULL: return false;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_I8:
    // Numbers become at least one digit, so they hold a text even when a name is asked for.
    case VT_UI8: return true;
    case VT_BSTR:
    case VT_LPWSTR: return !Name || (Value.pwszVal && *Value.pwszVal);
    case VT_LPSTR: return !Name || (Value.pszVal && *Value.pszVal);
    default: RaiseUnknownValueType(Value.vt, PropID);
  }
}

bool PropVariantToName(const PROPVARIANT& Value, PROPID PropID, std::string& Out) {
  if (!PropVariantToText(Value, PropID, Out)) return false;
  // Reached only when there is a text; for an empty value Out keeps what the caller had in it.
  Out = NameFromLibrary(std::move(Out));
  return true;
}

bool PropVariantToCardinal(const PROPVARIANT& Value, PROPID PropID, uint32_t& Out) {
  switch (Value.vt) {
    case VT_EMPTY:
    case VT_NULL: return false;
    // Negative numbers keep their bit pattern instead of being refused: -1 becomes 4294967295.
    case VT_I1: Out = static_cast<uint32_t>(static_cast<int32_t>(Value.cVal)); return true;
    case VT_I2: Out = static_cast<uint32_t>(static_cast<int32_t>(Value.iVal)); return true;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    // The signed 32-bit types are read through the unsigned member of the same union, which gives
    // the same bits.
    case VT_UINT: Out = Value.ulVal; return true;
    case VT_UI1: Out = Value.bVal; return true;
    case VT_UI2: Out = Value.uiVal; return true;
    case VT_I8:
    // Only the low 32 bits survive: 4294967297 becomes 1, with no error.
    case VT_UI8: Out = static_cast<uint32_t>(Value.uhVal); return true;
    default: RaiseUnknownValueType(Value.vt, PropID);
  }
}

bool PropVariantToInt64(const PROPVARIANT& Value, PROPID PropID, int64_t& Out) {
  switch (Value.vt) {
    case VT_EMPTY:
    case VT_NULL: return false;
    case VT_I1: Out = Value.cVal; return true;
    case VT_I2: Out = Value.iVal; return true;
    case VT_I4:
    case VT_INT: Out = Value.lVal; return true;
    case VT_UI1: Out = Value.bVal; return true;
    case VT_UI2: Out = Value.uiVal; return true;
    case VT_UI4:
    // Widened from the unsigned member, so 4294967295 stays positive; through lVal it would become
    // -1.
    case VT_UINT: Out = Value.ulVal; return true;
    case VT_I8:
    case VT_UI8: Out = Value.hVal; return true;
    default: RaiseUnknownValueType(Value.vt, PropID);
  }
}

bool PropVariantToFileTime(const PROPVARIANT& Value, PROPID PropID, TFileTime& Out) {
  if (IsEmpty(Value)) return false;
  // The type is checked before the union's time member is read, so a value of another type raises
  // even if its bits are zero.
  if (Value.vt != VT_FILETIME) RaiseUnknownValueType(Value.vt, PropID);
  if (Value.filetime == 0) return false;
  Out = Value.filetime;
  return true;
}

bool PropVariantToBoolean(const PROPVARIANT& Value, PROPID PropID, bool& Out) {
  if (IsEmpty(Value)) return false;
  if (Value.vt != VT_BOOL) RaiseUnknownValueType(Value.vt, PropID);
  // The variant form of true is -1, not 1, hence the comparison with zero.
  Out = Value.boolVal != 0;
  return true;
}

// Gives the text as the library wrote it; the separator change of PropVariantToName is not applied
// here, even for a path.
bool ReadItemTextProperty(IInArchive* Archive, uint32_t Index, PROPID PropID,
                          const std::function<void(std::string)>& Setter) {
  return ReadItemProperty(Archive, Index, PropID, Setter, PropVariantToText);
}

bool ReadItemCardinalProperty(IInArchive* Archive, uint32_t Index, PROPID PropID,
                              const std::function<void(uint32_t)>& Setter) {
  return ReadItemProperty(Archive, Index, PropID, Setter, PropVariantToCardinal);
}

bool ReadItemInt64Property(IInArchive* Archive, uint32_t Index, PROPID PropID,
                           const std::function<void(int64_t)>& Setter) {
  return ReadItemProperty(Archive, Index, PropID, Setter, PropVariantToInt64);
}

bool ReadItemFileTimeProperty(IInArchive* Archive, uint32_t Index, PROPID PropID,
                              const std::function<void(TFileTime)>& Setter) {
  return ReadItemProperty(Archive, Index, PropID, Setter, PropVariantToFileTime);
}

// The result tells whether a value was present, not what it was: a stored false calls the setter
// with false and returns true.
bool ReadItemBooleanProperty(IInArchive* Archive, uint32_t Index, PROPID PropID,
                             const std::function<void(bool)>& Setter) {
  return ReadItemProperty(Archive, Index, PropID, Setter, PropVariantToBoolean);
}

}  // namespace vaz
