#pragma once
// Scalar types, result codes and the property value record as the 7-Zip library sees them on
// x86-64 Linux and on Windows x64. The widths are the library's, not the platform's defaults:
// its HRESULT is a 32-bit int returned in eax, so a wider declaration would read garbage in the
// upper half and turn failures into successes. On Windows the types are the SDK's own
// (sevenzip/win checks the layout against <propidl.h>); this header never includes
// <windows.h>, and the constants that header makes macros are defined here only when it has
// not been included first, with the same values.
#include <cstdint>

namespace vaz {

using HRESULT = int32_t;
using UInt32 = unsigned int;
using Int32 = int;
#ifdef _WIN32
using UInt64 = unsigned long long;
using Int64 = long long;
#else
using UInt64 = unsigned long;
using Int64 = long;
#endif
using PROPID = UInt32;
using VARTYPE = unsigned short;
using VARIANT_BOOL = int16_t;
using OLECHAR = wchar_t;
using BSTR = OLECHAR*;

static_assert(sizeof(UInt64) == 8 && sizeof(Int64) == 8, "the library's 64-bit types");
#ifdef _WIN32
static_assert(sizeof(OLECHAR) == 2, "the library's wide characters are UTF-16 on Windows");
#else
static_assert(sizeof(OLECHAR) == 4, "the library's wide characters are UTF-32");
#endif

// Hexadecimal literals above 0x7FFFFFFF are unsigned; the cast keeps the bit pattern.
#ifndef S_OK
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
#endif
#ifndef E_NOTIMPL
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
#endif
#ifndef CLASS_E_CLASSNOTAVAILABLE
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
#endif

inline constexpr bool Succeeded(HRESULT code) { return code >= 0; }
inline constexpr bool Failed(HRESULT code) { return code < 0; }

// An OS error number in the library's "Win32 facility" form; 0 stays success.
inline constexpr HRESULT HResultFromErrno(int code) {
  return code == 0 ? S_OK : static_cast<HRESULT>((static_cast<uint32_t>(code) & 0xFFFFu) | 0x80070000u);
}

#ifndef VARIANT_TRUE
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
#endif

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_UI8 = 21;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_UINT = 23;
inline constexpr VARTYPE VT_LPSTR = 30;
inline constexpr VARTYPE VT_LPWSTR = 31;
inline constexpr VARTYPE VT_FILETIME = 64;

// The library's property value: type code, three reserved words, the value (8 bytes; on
// Windows the SDK's union is 16, for its two-pointer members, so the record is 24). For
// VT_FILETIME the library puts a precision code into wReserved1. Always hand it fully zeroed
// records: some of its getters clear the destination before writing.
struct PROPVARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  // The widest member first: value-initialising the record ({}) then zeroes all of the value.
  union {
#ifdef _WIN32
    struct {
      void* pointer;
      uint64_t size;
    } wide;
#endif
    uint64_t uhVal;
    VARIANT_BOOL boolVal;
    int8_t cVal;
    uint8_t bVal;
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    int32_t intVal;
    uint32_t uintVal;
    int64_t hVal;
    uint64_t filetime;
    BSTR bstrVal;
    char* pszVal;
    wchar_t* pwszVal;
  };
};
#ifdef _WIN32
static_assert(sizeof(PROPVARIANT) == 24, "the SDK's property value is 24 bytes on x64");
#else
static_assert(sizeof(PROPVARIANT) == 16, "the library's property value is 16 bytes");
#endif

}  // namespace vaz
