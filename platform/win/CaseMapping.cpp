#include "CaseMapping.h"

#include "WinText.h"

namespace vaz {

namespace {

// One character through LCMapStringEx in the invariant locale, which maps without a
// language's special rules (no Turkish dotless i). A character that maps to more or other than
// one character (which simple case folding never does) keeps its own value.
char32_t MapCodePoint(char32_t c, DWORD flags) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
  wchar_t in[2];
  int inLength = 1;
  if (c < 0x10000) {
    in[0] = static_cast<wchar_t>(c);
  } else {
    in[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    in[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    inLength = 2;
  }
  wchar_t out[4];
  const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, in, inLength, out, 4, nullptr, nullptr, 0);
  if (n == 1 && inLength == 1) return out[0];
  if (n == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 && out[1] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (out[1] - 0xDC00);
  return c;
}

}  // namespace

// The characters whose simple case folding is not their lower case: lower-case variants that
// fold to the common lower form (final sigma, the Greek symbol forms, long s).
struct TFoldException {
  char32_t From;
  char32_t To;
};
constexpr TFoldException kFoldExceptions[] = {
    {0x00B5, 0x03BC}, {0x017F, 0x0073}, {0x0345, 0x03B9}, {0x03C2, 0x03C3}, {0x03D0, 0x03B2},
    {0x03D1, 0x03B8}, {0x03D5, 0x03C6}, {0x03D6, 0x03C0}, {0x03F0, 0x03BA}, {0x03F1, 0x03C1},
    {0x03F5, 0x03B5}, {0x1E9B, 0x1E61}, {0x1E9E, 0x00DF}, {0x1FBE, 0x03B9},
};

char32_t FoldCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  for (const TFoldException& exception : kFoldExceptions)
    if (exception.From == c) return exception.To;
  return MapCodePoint(c, LCMAP_LOWERCASE);
}

char32_t UpperCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return MapCodePoint(c, LCMAP_UPPERCASE);
}

}  // namespace vaz
