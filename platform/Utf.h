#pragma once
// UTF-8 <-> wchar_t (UTF-32 on Linux, UTF-16 on Windows) for the library and system border. Bad input never throws: every
// byte that does not start a valid sequence, and every surrogate or out-of-range code point,
// becomes U+FFFD.
#include <string>
#include <string_view>

namespace vaz {

inline constexpr char32_t kReplacementChar = 0xFFFD;

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// UTF-16 as Windows uses it: characters past U+FFFF as surrogate pairs; a lone surrogate in
// the UTF-16 text becomes U+FFFD. wchar_t is UTF-16 there, so the wide conversions above
// are these.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Decodes one character at text[pos], advances pos (at least by one byte).
char32_t DecodeUtf8(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace vaz
