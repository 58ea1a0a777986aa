#include "Utf.h"

#include <gtest/gtest.h>

using namespace vaz;

TEST(Utf, RoundTripsValidText) {
  for (const std::string text : {"", "plain", "äöü ß", "Ωμέγα", "日本語", "😀 emoji", "docs/ä/b.txt"}) {
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
  }
  if constexpr (sizeof(wchar_t) == 4)
    EXPECT_EQ(Utf8ToWide("a\xC3\xA4\xF0\x9F\x98\x80"), (std::wstring{L'a', 0xE4, static_cast<wchar_t>(0x1F600)}));
  else
    EXPECT_EQ(Utf8ToWide("a\xC3\xA4\xF0\x9F\x98\x80"), (std::wstring{L'a', 0xE4, 0xD83D, 0xDE00}));
}

// Windows' wide characters: past U+FFFF a surrogate pair, and a lone surrogate is no character.
TEST(Utf, Utf16UsesSurrogatePairs) {
  for (const std::string text : {"", "plain", "日本語のファイル", "😀", "a😀b🎌c", "\xF4\x8F\xBF\xBF"})
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80x"), (std::u16string{0xD83D, 0xDE00, u'x'}));
  EXPECT_EQ(Utf8ToUtf16("\xF4\x8F\xBF\xBF"), (std::u16string{0xDBFF, 0xDFFF}));
  struct Case {
    std::u16string In;
    std::string Out;
  };
  for (const Case& c : {
           Case{{0xD83D}, "\xEF\xBF\xBD"},                  // high surrogate at the end
           Case{{0xD83D, u'x'}, "\xEF\xBF\xBDx"},           // high surrogate before a plain unit
           Case{{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // low before high
       })
    EXPECT_EQ(Utf16ToUtf8(c.In), c.Out);
}

TEST(Utf, InvalidInputBecomesReplacementCharacters) {
  const wchar_t R = 0xFFFD;
  struct Case {
    std::string In;
    std::wstring Out;
  };
  for (const Case& c : {
           Case{"\xff", {R}},
           Case{"a\x80z", {L'a', R, L'z'}},
           Case{"\xC3", {R}},                       // cut off at the end
           Case{"\xE6\x97z", {R, L'z'}},            // cut off before a plain byte
           Case{"\xC0\xAF", {R}},                   // overlong
           Case{"\xED\xA0\x80", {R}},               // UTF-16 surrogate
           Case{"\xF4\x90\x80\x80", {R}},           // beyond U+10FFFF
       }) {
    EXPECT_EQ(Utf8ToWide(c.In), c.Out) << c.In;
  }
  if constexpr (sizeof(wchar_t) == 4) {
    EXPECT_EQ(WideToUtf8(std::wstring{L'x', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}),
              "x\xEF\xBF\xBD\xEF\xBF\xBD");
  }
}
