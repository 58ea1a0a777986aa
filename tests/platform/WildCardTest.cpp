/*
 * Checks wildcard matching at three levels: a mask against a single name, a mask against a whole
 * stored path, and whether a folder can hold matches at all, which lets a walk skip it. A mask
 * list splitter is tested alongside. Single names are compared without regard to letter case
 * unless asked otherwise, while the path tests all ask for exact case.
 */
#include "WildCard.h"

#include <gtest/gtest.h>

using namespace vaz;

TEST(WildCard, MatchesMaskTable) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Matches;
  };
  // A mask must cover the whole name, so "*.7z" refuses "archive.7z.tmp". '*' may take nothing,
  // '?' needs exactly one character. "abcabd" against "*abd" needs a second try: the star first
  // stops before "abc", fails at c, and must move on to the later "abd".
  for (const Case& c : {
           Case{"archive.7z", "*.7z", true},
           Case{"ARCHIVE.7Z", "*.7z", true},
           Case{"archive.7z.tmp", "*.7z", false},
           Case{"a.tar.gz", "*.tar.*", true},
           Case{"", "*", true},
           Case{"", "", true},
           Case{"x", "", false},
           Case{"", "?", false},
           Case{"abc", "a?c", true},
           Case{"ac", "a?c", false},
           Case{"aäc", "a?c", true},  // '?' takes the whole two-byte character
           Case{"a日c", "a?c", true},
           Case{"ÄRGER.ZIP", "ä*.zip", true},
           Case{"abcabd", "*abd", true},
           Case{"mississippi", "m*iss*p?i", true},
           Case{"mississippi", "m*iss*x", false},
           Case{"a.b", "*.*", true},
           Case{"ab", "*.*", false},
           Case{"abc", "***c", true},
       }) {
    EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " ~ " << c.Mask;
  }
}

// Trying every way to share 5000 letters among 200 stars would practically never finish. The final
// "b" is what forces a matcher to exhaust its choices, as no name of only 'a' can satisfy it.
TEST(WildCard, PathologicalPatternEnds) {
  const std::string name(5000, 'a');
  std::string mask;
  for (int i = 0; i < 200; ++i) mask += "*a";
  EXPECT_FALSE(MatchesMask(name, mask + "b"));
  EXPECT_TRUE(MatchesMask(name, mask));
}

TEST(WildCard, SplitMaskListTable) {
  using List = std::vector<std::string>;
  struct Case {
    const char* Text;
    List Pieces;
  };
  // A separator ends a piece rather than standing between two, so "a;" gives one piece and ";;"
  // two empty ones, while an empty text gives none. Empty pieces in front or in the middle are
  // kept.
  for (const Case& c : {
           Case{"", {}},
           Case{"*.7z", {"*.7z"}},
           Case{"*.7z;*.zip", {"*.7z", "*.zip"}},
           Case{"a;", {"a"}},
           Case{";a", {"", "a"}},
           Case{"a;;b", {"a", "", "b"}},
           Case{";", {""}},
           Case{";;", {"", ""}},
       }) {
    EXPECT_EQ(SplitMaskList(c.Text), c.Pieces) << c.Text;
  }
  EXPECT_EQ(SplitMaskList("a,b", ','), (List{"a", "b"}));
}

TEST(WildCard, LetterCaseCountsWhenAsked) {
  EXPECT_FALSE(MatchesMask("TOP.TXT", "*.txt", TLetterCase::lcMatch));
  EXPECT_TRUE(MatchesMask("top.txt", "*.txt", TLetterCase::lcMatch));
  EXPECT_FALSE(MatchesMask("Ärger", "ä*", TLetterCase::lcMatch));
  EXPECT_TRUE(MatchesMask("aäc", "a?c", TLetterCase::lcMatch));
}

// Each row as the 7z command selects stored paths for the same name, with and without -r.
TEST(WildCard, PathMaskTable) {
  struct Case {
    const char* Path;
    const char* Mask;
    bool Plain, Recursive;
  };
  // Plain masks are matched component by component from the start of the path, and a match on a
  // folder takes in all below it. Recursion lets the last component match deeper: "src/docs" finds
  // "src/a/docs/f" by skipping a, but never "x/src/docs", whose first component is not src.
  for (const Case& c : {
           Case{"top.txt", "*.txt", true, true},
           Case{"q/a.txt", "*.txt", false, true},
           Case{"d.txt/in", "*.txt", true, true},  // below a folder that matches
           Case{"src/docs/g", "src", true, true},
           Case{"src", "src/docs", false, false},
           Case{"x/src/docs", "src/docs", false, false},  // the leading part is anchored
           Case{"src/a/docs/f", "src/docs", false, true},
           Case{"x/src/docs/f", "*/docs", false, true},
           Case{"src/docs", "*/docs", true, true},
           Case{"x/src", "src/", false, true},
           Case{"src/readme.txt", "src*txt", false, false},  // '*' stays inside a component
           Case{"src/docs/guide.txt", "src/*.txt", false, true},
           Case{"src/readme.txt", "src/*.txt", true, true},
           Case{"src/docs", "./src//docs", true, true},
           Case{"Src", "src", false, false},
           Case{"sp ace/ünï.txt", "sp ace/?n?.txt", true, true},
           Case{"anything/at/all", "", true, true},
       }) {
    EXPECT_EQ(MatchesPathMask(c.Path, ParsePathMask(c.Mask, false), TLetterCase::lcMatch), c.Plain)
        << c.Path << " ~ " << c.Mask;
    EXPECT_EQ(MatchesPathMask(c.Path, ParsePathMask(c.Mask, true), TLetterCase::lcMatch), c.Recursive)
        << c.Path << " ~ -r " << c.Mask;
  }
}

TEST(WildCard, WalksVisitOnlyFoldersThatMayHoldMatches) {
  const TPathMask plain = ParsePathMask("q/*.txt", false);
  EXPECT_TRUE(MayMatchBelow("q", plain, TLetterCase::lcMatch));
  EXPECT_FALSE(MayMatchBelow("src", plain, TLetterCase::lcMatch));
  // Without recursion the mask reaches only entries directly in q, and "deep" does not itself
  // match "*.txt", so nothing below it can be selected.
  EXPECT_FALSE(MayMatchBelow("q/deep", plain, TLetterCase::lcMatch));
  // This folder matches the mask as a whole, so everything below it is selected and the walk must
  // enter.
  EXPECT_TRUE(MayMatchBelow("q/d.txt", plain, TLetterCase::lcMatch));
  EXPECT_TRUE(MayMatchBelow("q/deep", ParsePathMask("q/*.txt", true), TLetterCase::lcMatch));
  EXPECT_FALSE(MayMatchBelow("src", ParsePathMask("*.txt", false), TLetterCase::lcMatch));
  EXPECT_TRUE(MayMatchBelow("src", ParsePathMask("*.txt", true), TLetterCase::lcMatch));
}
