#include "Values.h"

#include <utility>

#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Secret.h>
#include "Utf.h"
#include "Library.h"

namespace vaz {

TBStr::TBStr(TBStr&& other) noexcept : FText(other.Detach()) {}

TBStr& TBStr::operator=(TBStr&& other) noexcept {
  if (this != &other) {
    Reset();
    FText = other.Detach();
  }
  return *this;
}

TBStr::~TBStr() { Reset(); }

TBStr TBStr::FromUtf8(std::string_view text) {
  // Names, owners and methods are mostly short and ASCII: widened in place, without a string
  // made and freed for each.
  constexpr size_t kShort = 256;
  if (text.size() <= kShort) {
    OLECHAR wide[kShort];
    size_t i = 0;
    for (; i < text.size() && static_cast<unsigned char>(text[i]) < 0x80; ++i)
      wide[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
    if (i == text.size()) return FromWide(std::wstring_view(wide, i));
  }
  return FromWide(Utf8ToWide(text));
}

TBStr TBStr::FromWide(std::wstring_view text) {
  // The length form keeps embedded NUL characters; an empty view may have no data at all.
  const OLECHAR* source = text.empty() ? L"" : text.data();
  BSTR made = SevenzipFunctions().SysAllocStringLen(source, static_cast<UInt32>(text.size()));
  if (!made) throw EOutOfMemory();
  return Adopt(made);
}

TBStr TBStr::Adopt(BSTR text) noexcept {
  TBStr result;
  result.FText = text;
  return result;
}

std::string TBStr::ToUtf8() const { return WideToUtf8(ToWide()); }

std::wstring TBStr::ToWide() const { return FText ? std::wstring(FText, Length()) : std::wstring(); }

UInt32 TBStr::Length() const { return FText ? SevenzipFunctions().SysStringLen(FText) : 0; }

UInt32 TBStr::ByteLength() const { return FText ? SevenzipFunctions().SysStringByteLen(FText) : 0; }

BSTR* TBStr::Put() {
  Reset();
  return &FText;
}

BSTR TBStr::Detach() noexcept { return std::exchange(FText, nullptr); }

void TBStr::Reset() {
  if (BSTR text = std::exchange(FText, nullptr)) SevenzipFunctions().SysFreeString(text);
}

BSTR AllocBStr(std::string_view utf8) { return TBStr::FromUtf8(utf8).Detach(); }

BSTR AllocSecretBStr(std::string_view utf8) {
  // Converted here rather than through Utf8ToWide so that the wide text is never returned (and
  // so never moved out of a buffer that would then go unwiped). A character takes at least one
  // byte (and a surrogate pair four), so the reserved room is never outgrown.
  std::wstring wide;
  TWipeOnExit<wchar_t> wipe(wide);
  wide.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = DecodeUtf8(utf8, pos);
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
      c -= 0x10000;
      wide.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      c = 0xDC00 + (c & 0x3FF);
    }
    wide.push_back(static_cast<wchar_t>(c));
  }
  return TBStr::FromWide(wide).Detach();
}

TPropVariant::TPropVariant(TPropVariant&& other) noexcept : FValue(std::exchange(other.FValue, PROPVARIANT{})) {}

TPropVariant& TPropVariant::operator=(TPropVariant&& other) noexcept {
  if (this != &other) {
    Clear();
    FValue = std::exchange(other.FValue, PROPVARIANT{});
  }
  return *this;
}

TPropVariant::~TPropVariant() { Clear(); }

PROPVARIANT* TPropVariant::Put() {
  Clear();
  return &FValue;
}

void TPropVariant::Clear() {
  // An empty value owns nothing, which lets empty objects die without a loaded library.
  if (FValue.vt != VT_EMPTY) SevenzipFunctions().VariantClear(&FValue);
  FValue = PROPVARIANT{};
}

void TPropVariant::SetUInt32(uint32_t value) {
  Clear();
  FValue.vt = VT_UI4;
  FValue.ulVal = value;
}

void TPropVariant::SetUInt64(uint64_t value) {
  Clear();
  FValue.vt = VT_UI8;
  FValue.uhVal = value;
}

void TPropVariant::SetBool(bool value) {
  Clear();
  FValue.vt = VT_BOOL;
  FValue.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void TPropVariant::SetFileTime(uint64_t value) {
  Clear();
  FValue.vt = VT_FILETIME;
  FValue.filetime = value;
}

void TPropVariant::SetString(std::string_view utf8) {
  // Allocated before the old value goes, so that a failure leaves this object as it was.
  BSTR text = AllocBStr(utf8);
  Clear();
  FValue.vt = VT_BSTR;
  FValue.bstrVal = text;
}

void TPropVariant::Detach(PROPVARIANT* out) {
  if (out->vt != VT_EMPTY) SevenzipFunctions().VariantClear(out);
  *out = std::exchange(FValue, PROPVARIANT{});
}

}  // namespace vaz
