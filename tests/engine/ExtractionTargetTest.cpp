// Which stored names get a target below the destination, how refused ones are reported, and
// that a target never leads out of the destination through a symbolic link already on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "TempFolder.h"
#include "TestArchives.h"
#include <vazarchive/model/ExtractionState.h>
#include "TargetFolders.h"
#include "FileAttributes.h"
#include "PathNames.h"

namespace vaz {
// Shown as their number rather than as a character.
inline void PrintTo(TVazExtractionRefusal Refusal, std::ostream* Out) { *Out << static_cast<int>(Refusal); }

namespace {

using namespace std::string_literals;
using test::TTestDecompressArchive;

// One stored name and the refusal expected for it. Directory matters because a/ names a folder
// well enough but gives no file.
struct NameCase {
  std::string Name;
  bool Directory;
  TVazExtractionRefusal Refusal;
};

TEST(ExtractionNameRefusal, RefusesWhatCannotBeAFileBelowTheDestination) {
  // The parts are counted in order, so a/b/../../../x is refused at the third parent step.
  // NAME_MAX limits each part by itself, which is why an overlong folder in the middle is refused
  // as well. The s suffix on the NUL row makes a std::string with its full length; a plain literal
  // would be cut at the NUL byte.
  const NameCase cases[] = {
      {"docs/a.txt", false, erNone},
      {"a/../x.txt", false, erNone},
      {"a//b", false, erNone},
      {"..x/y", false, erNone},
      {"a\\..\\x", false, erNone},          // '\' is an ordinary character here
      {"a\\..\\..\\x", false, erNone},
      {"\xc3\xa9t\xc3\xa9.txt", false, erNone},
      {"c1\xc2\x9bx", false, erNone},        // shown escaped, but a legal name
      {"/x", false, erLeadsOutside},
      {"/", true, erLeadsOutside},
      {"../x", false, erLeadsOutside},
      {"..", true, erLeadsOutside},
      {"a/../../x", false, erLeadsOutside},
      {"./../x", false, erLeadsOutside},
      {"a/b/../../../x", true, erLeadsOutside},
      {"nl\nx", false, erControlCharacter},
      {"esc\x1b[31mx", false, erControlCharacter},
      {"one\x01x", false, erControlCharacter},
      {"del\x7fx", false, erControlCharacter},
      {"dir\x1f/ok.txt", false, erControlCharacter},
      {"ok/cr\r", true, erControlCharacter},
      {"nul\0x"s, false, erControlCharacter},
      {"a/", false, erNoFileName},
      {"a/", true, erNone},
      {".", false, erNoFileName},
      {".", true, erNone},  // the destination folder itself
      {"./", false, erNoFileName},
      {"", false, erNoFileName},
      {"a/.", false, erNoFileName},
      {"a/..", false, erNoFileName},
      {"a/..", true, erNone},
      {std::string(NAME_MAX, 'n'), false, erNone},
      {"d/" + std::string(NAME_MAX + 1, 'n') + "/x", false, erNameTooLong},
      {std::string(NAME_MAX + 1, 'n'), true, erNameTooLong},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(PrintableName(c.Name) + (c.Directory ? " (folder)" : " (file)"));
    EXPECT_EQ(ExtractionNameRefusal(c.Name, c.Directory), c.Refusal);
    const std::string target = ExtractionTargetName("/out", c.Name, c.Directory);
    // Both functions have to agree: a refused name gives an empty target, an accepted one a path
    // under /out/. The slash in the prefix matters, as /outside would pass a test for /out alone.
    if (c.Refusal != erNone) {
      EXPECT_EQ(target, "");
    } else {
      EXPECT_TRUE(target == "/out/" || target.starts_with("/out/")) << target;
    }
  }
  EXPECT_EQ(ExtractionTargetName("/out", "a\\..\\x"), "/out/a\\..\\x");
  EXPECT_EQ(ExtractionTargetName("/out", "a/"), "");
  EXPECT_EQ(ExtractionTargetName("/out", "a/", true), "/out/a/");
  // Each part fits, the whole does not.
  std::string deep;
  while (deep.size() < PATH_MAX) deep += std::string(200, 'p') + "/";
  // Each folder part has 200 characters, within NAME_MAX, but together they reach PATH_MAX. The
  // name is therefore accepted, and the target still comes back empty, so erNone does not promise
  // a target.
  deep += "x";
  EXPECT_EQ(ExtractionNameRefusal(deep, false), erNone);
  EXPECT_EQ(ExtractionTargetName("/out", deep), "");
}

TEST(PrintableName, EscapesWhatWouldDriveTheTerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain/name.txt", "plain/name.txt"},
      {"a\\b", "a\\b"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
      {"line\nforged: Everything is Ok", "line\\nforged: Everything is Ok"},
      {"\x1b[31mred", "\\x1B[31mred"},
      {"\x01\x7f\t\r", "\\x01\\x7F\\t\\r"},
      {"nul\0x"s, "nul\\x00x"},
      {"csi\xc2\x9b" "31m", "csi\\u009B31m"},
      {"bad\xff\xc3", "bad\\xFF\\xC3"},
      {"\xc0\xaf", "\\xC0\\xAF"},  // an overlong '/'
  };
  for (const auto& [name, shown] : cases) {
    const std::string printable = PrintableName(name);
    EXPECT_EQ(printable, shown);
    // Without the cast, bytes from 0x80 on would be negative where char is signed, and count as
    // below 0x20.
    for (const char c : printable) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << printable;
  }
}

TEST(ExtractionRefusalText, NamesEachReason) {
  EXPECT_EQ(ExtractionRefusalText(erNone, "/out/"), "");
  EXPECT_EQ(ExtractionRefusalText(erLeadsOutside, "/out/"), "the name leads outside /out");
  EXPECT_EQ(ExtractionRefusalText(erControlCharacter, "/out"), "the name holds control characters");
  EXPECT_EQ(ExtractionRefusalText(erNoFileName, "/out"), "the name gives a folder, not a file");
  EXPECT_EQ(ExtractionRefusalText(erLinkLeadsOutside, "/o\nut"), "a symbolic link leads outside /o\\nut");
  EXPECT_EQ(ExtractionRefusalText(erNameTooLong, "/out"), "the name is too long for the file system");
}

// A destination "dest" with a real folder "sub", beside a folder "outside" it must not reach.
class ExtractionLinks : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directories(Path("dest/sub"));
    std::filesystem::create_directories(Path("outside"));
  }
  // The text is stored as given and need not lead anywhere. A relative one is resolved from the
  // folder that holds the link, so ../outside placed in dest means the folder beside dest.
  void Link(const std::string& text, const std::string& name) const {
    std::filesystem::create_symlink(text, Path(name));
  }
  // Whether the folder Relative below Dest is refused as leading out (folders missing on the
  // way are made, as an extraction makes them).
  bool Outside(const std::string& Relative, const std::string& Dest = "dest") const {
    // A new object for each lookup, so no folder held open from an earlier one can answer in its
    // place.
    TVazTargetFolders folders;
    EXPECT_EQ(folders.Begin(Path(Dest), false), 0);
    const TVazFolderLookup lookup = folders.Open(Relative, true);
    // Other failures, such as a lack of rights, give neither a folder nor this refusal; they must
    // fail the test rather than pass for a link that stays inside.
    EXPECT_TRUE(lookup.Folder || lookup.Refusal == erLinkLeadsOutside) << lookup.Refusal << " " << lookup.Error;
    folders.End();
    return lookup.Refusal == erLinkLeadsOutside;
  }
  bool OutsideIsEmpty() const { return std::filesystem::is_empty(Path("outside")); }
};

TEST_F(ExtractionLinks, LinksThatLeaveTheDestinationAreFound) {
  Link("../outside", "dest/up");
  Link(Path("outside"), "dest/abs");
  Link(Path("outside/new.txt"), "dest/dangling");
  Link("../outside/missing/deeper", "dest/dangling-folder");
  // Goes into sub, back to dest and then one more up, so a check of the first part alone would
  // miss it.
  Link("sub/../../outside", "dest/sneaky");
  Link("abs/..", "dest/parent-of-link");  // '..' after a link is taken from where the link went
  Link("loop2", "dest/loop1");
  Link("loop1", "dest/loop2");
  Link("sub", "dest/in");
  Link(Path("dest/sub"), "dest/in-abs");
  Link("sub/new.txt", "dest/in-dangling");
  Link("in/../sub", "dest/in-twice");
  Link("dest", "dest-link");

  EXPECT_FALSE(Outside("a/b"));
  EXPECT_FALSE(Outside("sub/x"));
  EXPECT_FALSE(Outside(""));
  EXPECT_TRUE(Outside("up/passwd"));
  EXPECT_TRUE(Outside("up"));
  EXPECT_TRUE(Outside("abs/a/b"));
  EXPECT_TRUE(Outside("dangling"));
  EXPECT_TRUE(Outside("dangling-folder/x"));
  EXPECT_TRUE(Outside("sneaky/x"));
  // Shortening abs/.. as text would give dest. Followed for real it is the parent of outside,
  // which lies above dest.
  EXPECT_TRUE(Outside("parent-of-link/x"));
  // A loop never arrives anywhere, and the lookup reports it like a link that leads out.
  EXPECT_TRUE(Outside("loop1/x"));
  EXPECT_FALSE(Outside("in/x"));
  EXPECT_FALSE(Outside("in-abs/x"));
  EXPECT_FALSE(Outside("in-dangling"));
  EXPECT_FALSE(Outside("in-twice/x"));
  // The destination's own link is the caller's and followed; links below it still count.
  EXPECT_FALSE(Outside("in/y", "dest-link"));
  EXPECT_TRUE(Outside("up/y", "dest-link"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("dest/sub/new.txt")));  // made where in-dangling leads
  // The lookups were allowed to create missing folders, so this shows that none was made through
  // the links, dangling ones included.
  EXPECT_TRUE(OutsideIsEmpty());
}

class ExtractionLinkTargets : public ExtractionLinks {
 protected:
  std::unique_ptr<TTestDecompressArchive> Archive = ClassOf<TTestDecompressArchive>().Create(nullptr, 0, false);
  bool Prepare(int32_t index) { return Archive->Items(index).PrepareExtraction(index); }
};

TEST_F(ExtractionLinkTargets, NothingIsCreatedThroughALinkOut) {
  Link(Path("outside"), "dest/etc");
  Link(Path("outside/created.txt"), "dest/final");
  Link("sub", "dest/in");
  Archive->AddListed("etc/passwd");
  Archive->AddListed("etc/newdir/a.txt");
  Archive->AddListed("etc/made", faDirectory);
  Archive->AddListed("final");
  Archive->AddListed("in/deeper/ok.txt");
  Archive->AddListed("etc", faDirectory);
  Archive->SetDestination(Path("dest"), true);
  int asked = 0;
  Archive->SetOnExtract([&](auto...) { return ++asked, true; });
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(Archive->Items(i).PackedName());
    EXPECT_FALSE(Prepare(i));
    EXPECT_EQ(Archive->Items(i).FileName(), "");
    EXPECT_EQ(Archive->Items(i).ExtractionRefusal(), erLinkLeadsOutside);
  }
  // A link at the file's own name is no way out: the new file replaces the link itself.
  EXPECT_TRUE(Prepare(3));
  // Nothing was written to the item, yet this step puts its file in place under the final name,
  // and the link there gives way.
  EXPECT_TRUE(Archive->Items(3).ApplyFileTimes());
  EXPECT_FALSE(std::filesystem::is_symlink(Path("dest/final")));
  EXPECT_TRUE(Prepare(4));
  // The name keeps the link as stored, while the folder itself is made where the link leads, in
  // dest/sub.
  EXPECT_EQ(Archive->Items(4).FileName(), Path("dest/in/deeper/ok.txt"));
  EXPECT_EQ(Archive->Items(4).ExtractionRefusal(), erNone);
  EXPECT_TRUE(std::filesystem::is_directory(Path("dest/sub/deeper")));
  EXPECT_FALSE(Prepare(5));  // even a folder that exists already: its times and mode stay
  // The handler was asked for each of the six items, the refused ones too. Links are looked at
  // after it, since it may still change the name or supply a stream.
  EXPECT_EQ(asked, 6);
  EXPECT_TRUE(OutsideIsEmpty());
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dest/etc")));
}

// The folder of the item before is held open; a link at the next item's own name is replaced.
TEST_F(ExtractionLinkTargets, ALinkBesideAnItemJustExtractedIsReplacedNotFollowed) {
  std::filesystem::create_directories(Path("dest/a/b"));
  Link(Path("outside/x"), "dest/a/b/two.txt");
  Archive->AddListed("a/b/one.txt");
  Archive->AddListed("a/b/two.txt");
  Archive->SetDestination(Path("dest"), true);
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(Prepare(i));
    ASSERT_EQ(Archive->Items(i).Stream()->Write("ok", 2), 2);
    EXPECT_TRUE(Archive->Items(i).ApplyFileTimes());
  }
  // ReadText would follow a link, so the text alone proves little; the empty outside folder shows
  // that two.txt is a file of its own.
  EXPECT_EQ(ReadText("dest/a/b/two.txt"), "ok");
  EXPECT_TRUE(OutsideIsEmpty());
}

TEST_F(ExtractionLinkTargets, AStreamOfTheHandlersOwnNeedsNoLook) {
  Link(Path("outside"), "dest/etc");
  Archive->AddListed("etc/passwd");
  Archive->SetDestination(Path("dest"), true);
  TMemoryStream sink;
  Archive->SetOnExtract([&](TVazCompressionArchive*, int32_t, std::string& name, TStream*& stream, bool& owns) {
    // With the name cleared and a stream supplied there is no path left to look up, so the link at
    // etc no longer matters.
    name.clear();
    stream = &sink;
    owns = false;
    return true;
  });
  EXPECT_TRUE(Prepare(0));
  EXPECT_EQ(Archive->Items(0).ExtractionRefusal(), erNone);
  EXPECT_TRUE(OutsideIsEmpty());
}

TEST_F(ExtractionLinkTargets, RefusedNamesAreNotedAndNeverReachTheHandler) {
  const NameCase cases[] = {
      {"/x", false, erLeadsOutside},         {"a/../../x", false, erLeadsOutside},
      {"nl\nx", false, erControlCharacter},  {"esc\x1b" "x", true, erControlCharacter},
      {".", false, erNoFileName},            {"a/", false, erNoFileName},
      {std::string(NAME_MAX + 1, 'n'), false, erNameTooLong},
  };
  // Items are listed in the order of the cases, so one index serves both, and good.txt gets the
  // index std::size(cases).
  for (const NameCase& c : cases) Archive->AddListed(c.Name, c.Directory ? faDirectory : 0);
  Archive->AddListed("good.txt");
  Archive->SetDestination(Path("dest"), true);
  std::vector<int32_t> asked;
  Archive->SetOnExtract([&](TVazCompressionArchive*, int32_t index, auto&...) { return asked.push_back(index), true; });
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i) {
    SCOPED_TRACE(PrintableName(cases[i].Name));
    EXPECT_FALSE(Prepare(i));
    EXPECT_EQ(Archive->Items(i).FileName(), "");
    EXPECT_EQ(Archive->Items(i).ExtractionRefusal(), cases[i].Refusal);
  }
  const int32_t good = static_cast<int32_t>(std::size(cases));
  EXPECT_TRUE(Prepare(good));
  // Unlike a link that leads out, a bad name is turned down before the handler hears of it.
  EXPECT_EQ(asked, std::vector<int32_t>{good});
  EXPECT_EQ(Archive->Items(good).FileName(), Path("dest/good.txt"));
  EXPECT_FALSE(Archive->Items(good).RemoveExtractedFile());  // its temporary file goes
  // Nothing was made for the refused ones: the destination holds what the fixture put there.
  std::vector<std::string> entries;
  // The iterator also lists names that begin with a dot, so a temporary file left behind would
  // show.
  for (const auto& entry : std::filesystem::directory_iterator(Path("dest")))
    entries.push_back(entry.path().filename());
  EXPECT_EQ(entries, std::vector<std::string>{"sub"});
}

TEST_F(ExtractionLinkTargets, AFolderItemForTheDestinationItselfStaysAccepted) {
  Archive->AddListed(".", faDirectory);
  Archive->SetDestination(Path("dest"), true);
  EXPECT_TRUE(Prepare(0));
  // The target of a folder item named . may end in a slash, which has to go before the comparison.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(Archive->Items(0).FileName()), Path("dest"));
  EXPECT_EQ(Archive->Items(0).ExtractionRefusal(), erNone);
}

}  // namespace
}  // namespace vaz
