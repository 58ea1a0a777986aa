/*
 * Checks caseless handling of UTF-8 text: equality, ordering, upper-casing, prefix tests and
 * replacement. The tests share no state, so they can run in any order. Expected values rest on
 * folding one character to one character, so accents stay significant and no locale's sorting
 * applies.
 */
#include <vazarchive/platform/CaseFold.h>

#include <gtest/gtest.h>

#include <map>

using namespace vaz;

TEST(CaseFold, SameTextTable) {
  struct Case {
    const char* A;
    const char* B;
    bool Same;
  };
  for (const Case& c : {
           Case{"Readme.TXT", "readme.txt", true},
           Case{"", "", true},
           Case{"a", "ab", false},
           Case{"ÄÖÜ", "äöü", true},
           Case{"dir/ÄRGER.7z", "DIR/ärger.7Z", true},
           Case{"ΣΊΣΥΦΟΣ", "σίσυφος", true},  // both sigma forms fold alike
           Case{"ς", "σ", true},
           Case{"ä", "a", false},
           Case{"ĀĂĄǄ", "āăąǆ", true},  // upper and lower case taking turns
           Case{"Ā", "ă", false},
           Case{"ẞ", "ß", true},
           Case{"𐐀𐐁", "𐐨𐐩", true},  // beyond the 16-bit range
           Case{"a\xff", "A\xff", true},     // bytes that are no UTF-8 stay as they are
           Case{"a\xff", "a\xfe", false},
       }) {
    EXPECT_EQ(SameText(c.A, c.B), c.Same) << c.A << " / " << c.B;
  }
  EXPECT_EQ(FoldCase("ÄbC"), "äbc");
}

TEST(CaseFold, OrderingFollowsFoldedForms) {
  EXPECT_LT(CompareText("apple", "Banana"), 0);
  EXPECT_GT(CompareText("b", "A"), 0);
  EXPECT_EQ(CompareText("ÄPFEL", "äpfel"), 0);
  EXPECT_LT(CompareText("abc", "ABCD"), 0);
  // z is U+007A and ä is U+00E4, so a folded umlaut sorts after the whole ASCII alphabet.
  EXPECT_LT(CompareText("Zeta", "Ärger"), 0);  // by code point after folding
  std::map<std::string, int, TextLess> index;
  index["Docs/Über.txt"] = 1;
  index["docs/a.txt"] = 2;
  EXPECT_EQ(index.count("DOCS/über.TXT"), 1u);
  // A string_view does not convert implicitly to std::string, so this lookup compiles only while
  // TextLess is a transparent comparator.
  EXPECT_EQ(index.find(std::string_view("DOCS/A.TXT"))->second, 2);
  EXPECT_EQ(index.size(), 2u);
}

TEST(CaseFold, UpperStartsAndReplace) {
  EXPECT_EQ(UpperCase("*.tar.gz"), "*.TAR.GZ");
  EXPECT_EQ(UpperCase("äöü σ"), "ÄÖÜ Σ");
  EXPECT_EQ(UpperCase("āăą ǆ 𐐨 ÿ"), "ĀĂĄ Ǆ 𐐀 Ÿ");
  EXPECT_TRUE(StartsWithText("/Home/Ärger/x", "/home/ärger/"));
  // The prefix is one character longer than the text, so five matching characters are not enough.
  EXPECT_FALSE(StartsWithText("/home", "/home/"));
  struct Case {
    const char* Text;
    const char* From;
    const char* To;
    const char* Result;
  };
  // Only the first match is replaced, so x/AB/ab keeps its last ab; an empty search text leaves
  // the input unchanged.
  for (const Case& c : {
           Case{"/Base/ÄÖ/file", "/base/äö/", "", "file"},
           Case{"x/AB/ab", "ab", "Q", "x/Q/ab"},
           Case{"none", "zz", "y", "none"},
           Case{"keep", "", "y", "keep"},
           Case{"äßä", "SS", "-", "äßä"},  // simple folding: ß stays one character
       }) {
    EXPECT_EQ(ReplaceFirstText(c.Text, c.From, c.To), c.Result) << c.Text;
  }
}
