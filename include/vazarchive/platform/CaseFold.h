#pragma once
// Comparison "ignoring letter case": Unicode simple case folding of UTF-8 text (ICU).
// Pure-ASCII text takes a fast path without ICU, since large name indexes compare with it.
#include <string>
#include <string_view>

#include <vazarchive/Export.h>

namespace vaz {

VAZ_API std::string FoldCase(std::string_view utf8);
// <0, 0, >0: the folded characters compared one by one by code point (bytes that are no
// UTF-8 after all characters).
VAZ_API int CompareText(std::string_view a, std::string_view b);
[[nodiscard]] VAZ_API bool SameText(std::string_view a, std::string_view b);
// Root-locale upper-casing.
VAZ_API std::string UpperCase(std::string_view utf8);
[[nodiscard]] VAZ_API bool StartsWithText(std::string_view text, std::string_view prefix);
// Replaces the first occurrence of from (ignoring case) by to; text unchanged when absent
// or when from is empty.
VAZ_API std::string ReplaceFirstText(std::string_view text, std::string_view from, std::string_view to);

[[nodiscard]] VAZ_API bool IsAsciiText(std::string_view text);
// The folded text one element per character; a byte that starts no valid UTF-8 sequence
// becomes 0x110000 + byte, so that it stays distinct from every character.
VAZ_API std::u32string FoldedCharacters(std::string_view utf8);
// The same without folding, for comparisons where letter case counts.
VAZ_API std::u32string TextCharacters(std::string_view utf8);

// Case-insensitive ordering for std::map / std::set keys; transparent for string_view lookups.
struct VAZ_API TextLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

}  // namespace vaz
