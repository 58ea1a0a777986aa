// The names Windows would read as another place: pure text rules, checked on every system
// (ExtractionNameRefusal applies them on Windows; the Windows run extracts them for real).
#include <gtest/gtest.h>

#include <vazarchive/model/ExtractionState.h>

namespace vaz {
inline void PrintTo(TVazExtractionRefusal Refusal, std::ostream* Out) { *Out << static_cast<int>(Refusal); }

namespace {

TEST(WindowsNameRefusal, NamesWindowsReadsAsAnotherPlace) {
  struct Case {
    std::string Name;
    TVazExtractionRefusal Refusal;
  };
  for (const Case& c : std::vector<Case>{
           // separators of both kinds, roots, drives and shares
           {"..\\..\\x", erLeadsOutside},
           {"a\\..\\..\\x", erLeadsOutside},
           {"a/..\\..\\x", erLeadsOutside},
           {"\\x", erLeadsOutside},
           {"\\\\host\\share\\x", erLeadsOutside},
           {"//host/share/x", erLeadsOutside},
           {"\\\\?\\C:\\x", erLeadsOutside},
           {"\\\\.\\PhysicalDrive0", erLeadsOutside},
           {"C:\\x", erLeadsOutside},
           {"c:/x", erLeadsOutside},
           {"C:x", erLeadsOutside},
           {"C:", erLeadsOutside},
           // trailing dots and spaces, which Windows strips
           {".. \\x", erLeadsOutside},
           {"a/.. /.. /x", erLeadsOutside},
           {"..../x", erLeadsOutside},
           {"a.", erWindowsName},
           {"dir /x", erWindowsName},
           {"a/b ", erWindowsName},
           // streams and devices
           {"a:b", erLeadsOutside},  // drive A
           {"file:stream", erWindowsName},
           {"x/file.txt:Zone.Identifier", erWindowsName},
           {"ab::$DATA", erWindowsName},
           {"CON", erWindowsName},
           {"nul.txt", erWindowsName},
           {"dir/Aux", erWindowsName},
           {"COM1", erWindowsName},
           {"lpt9.log", erWindowsName},
           {"COM\xC2\xB9", erWindowsName},
           {"CONOUT$", erWindowsName},
           {"prn /x", erWindowsName},
           // characters Windows does not take, and a separator left in a name
           {"a<b", erWindowsName},
           {"what?", erWindowsName},
           {"*.txt", erWindowsName},
           {"a|b", erWindowsName},
           {"say\"hi\"", erWindowsName},
           {"a\\b", erWindowsName},
           // ordinary names
           {"a/b/c.txt", erNone},
           {".hidden", erNone},
           {"a/./b", erNone},
           {"a/../b", erNone},
           {"CONTENTS/console.txt", erNone},
           {"COM10", erNone},
           {"com", erNone},
           {"nullable.txt", erNone},
           {"日本語/ファイル.txt", erNone},
           {"😀/emoji 😀.txt", erNone},
           {"", erNone},
       })
    EXPECT_EQ(WindowsNameRefusal(c.Name), c.Refusal) << c.Name;
}

TEST(WindowsNameRefusal, HasAReasonToShow) {
  EXPECT_NE(ExtractionRefusalText(erWindowsName, "/out"), "");
}

}  // namespace
}  // namespace vaz
