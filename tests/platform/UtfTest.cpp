#include "Utf.h"

#include <gtest/gtest.h>

using namespace vaz;

TEST(Utf, RoundTripsValidText) {
  for (const std::string text : {"", "plain", "äöü ß", "Ωμέγα", "日本語", "😀 emoji", "docs/ä/b.txt"}) {
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
  }
  EXPECT_EQ(Utf8ToWide("a\xC3\xA4\xF0\x9F\x98\x80"), (std::wstring{L'a', 0xE4, 0x1F600}));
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
  EXPECT_EQ(WideToUtf8(std::wstring{L'x', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}),
            "x\xEF\xBF\xBD\xEF\xBF\xBD");
}
