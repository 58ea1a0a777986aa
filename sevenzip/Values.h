#pragma once
// Owners of the library's wide strings and property values. Both allocate and free through the
// module's own SysAllocString family and VariantClear, because the library frees what it is
// handed and hands out what it allocated. So every member that allocates, frees or measures
// requires a loaded library (LoadSevenzipLibrary()); only empty objects may exist, move and be
// destroyed without one.
#include <string>
#include <string_view>

#include "Types.h"

namespace vaz {

class TBStr {
 public:
  TBStr() noexcept = default;
  TBStr(const TBStr&) = delete;
  TBStr& operator=(const TBStr&) = delete;
  TBStr(TBStr&& other) noexcept;
  TBStr& operator=(TBStr&& other) noexcept;
  ~TBStr();

  // Raises EOutOfMemory when the module cannot allocate.
  static TBStr FromUtf8(std::string_view text);
  static TBStr FromWide(std::wstring_view text);
  // Adopts a string the library handed over.
  static TBStr Adopt(BSTR text) noexcept;

  // A null string reads as empty, as the library treats it.
  std::string ToUtf8() const;
  std::wstring ToWide() const;
  UInt32 Length() const;
  UInt32 ByteLength() const;

  BSTR Get() const noexcept { return FText; }
  // For out parameters: frees the held string first.
  BSTR* Put();
  // Hands ownership to the receiver (usually the library, which frees it).
  [[nodiscard]] BSTR Detach() noexcept;
  void Reset();

 private:
  BSTR FText = nullptr;
};

// A new string for an answer that the library will free (property value, name).
BSTR AllocBStr(std::string_view utf8);
// The same for a password: the wide text converted on the way is wiped. The string handed over
// is the library's to free, and it frees it without wiping; that copy is out of our hands.
BSTR AllocSecretBStr(std::string_view utf8);

class TPropVariant {
 public:
  TPropVariant() noexcept : FValue{} {}
  TPropVariant(const TPropVariant&) = delete;
  TPropVariant& operator=(const TPropVariant&) = delete;
  TPropVariant(TPropVariant&& other) noexcept;
  TPropVariant& operator=(TPropVariant&& other) noexcept;
  ~TPropVariant();

  VARTYPE Type() const noexcept { return FValue.vt; }
  const PROPVARIANT& Value() const noexcept { return FValue; }
  // For out parameters of the library: clears the held value and returns the zeroed record.
  PROPVARIANT* Put();

  void Clear();  // VT_EMPTY
  void SetUInt32(uint32_t value);
  void SetUInt64(uint64_t value);
  void SetBool(bool value);
  void SetFileTime(uint64_t value);
  void SetString(std::string_view utf8);

  // Moves the value into out, which is cleared first (it must hold a valid value, as the
  // library's own getters assume of their destinations); this object is left empty.
  void Detach(PROPVARIANT* out);

 private:
  PROPVARIANT FValue;
};

}  // namespace vaz
