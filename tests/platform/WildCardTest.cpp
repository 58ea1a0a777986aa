#include "WildCard.h"

#include <gtest/gtest.h>

using namespace vaz;

TEST(WildCard, MatchesMaskTable) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Matches;
  };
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
