/*
 * Tests how a compress archive collects items before packing: from files, from streams, and under
 * the policies for duplicate names. Adding appends an item and returns its position. When a
 * duplicate check is on, the archive also keeps an index from name to item, which adding, renaming
 * and clearing must keep in step with the item list. The fixture holds one archive and helpers
 * that read the names from both the list and the index, so tests can compare them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TempFolder.h"
#include "TestArchives.h"
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/FileTime.h>

namespace vaz {
namespace {

using test::TTestCompressArchive;
using test::TTestUpdateArchive;

class CompressArchiveTest : public test::TempFolderTest {
 protected:
  // GoogleTest builds a new fixture for each test, so no items or settings carry over. The null
  // stream gives an archive without volumes, which is enough for adding items.
  std::unique_ptr<TTestCompressArchive> Archive = ClassOf<TTestCompressArchive>().Create(nullptr, 0, false);

  int32_t AddNamed(const std::string& packedName) {
    // The true hands the new stream to the archive; the helper keeps no pointer to it.
    return Archive->AddFile(packedName, new TMemoryStream, true);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Archive->ItemCount(); ++i) names.push_back(Archive->Items(i).PackedName());
    return names;
  }
  std::vector<std::string> IndexNames() {
    std::vector<std::string> names;
    // There is no index while duplicates go unchecked, so an absent index and one without entries
    // both give an empty list. The name is read from the item and not from the key, so its present
    // spelling shows.
    if (auto* index = Archive->PackedNames())
      for (const auto& [name, item] : *index) names.push_back(item->PackedName());
    return names;
  }
};

TEST_F(CompressArchiveTest, DefaultsAndClassAnswers) {
  EXPECT_EQ(Archive->DuplicateCheck(), dcNone);
  EXPECT_EQ(Archive->DuplicateAction(), daOverwrite);
  EXPECT_EQ(Archive->VolumeAccess(), saWriteOnly);
  EXPECT_EQ(Archive->ItemAccess(), saReadOnly);
  EXPECT_FALSE(Archive->Compressing());
  // Compressing with neither items nor volumes passes quietly.
  EXPECT_NO_THROW(Archive->Compress());
}

TEST_F(CompressArchiveTest, NoCheckKeepsDuplicatesAndMakesNoIndex) {
  AddNamed("a");
  AddNamed("a");
  EXPECT_EQ(Archive->ItemCount(), 2);
  EXPECT_EQ(Archive->PackedNames(), nullptr);
}

// Names match without regard to case. Overwriting removes the old item and appends the new one at
// the end, so later items move down by one. dcAll compares with the items present at that moment,
// while dcExisting compares with those that were there before the check was set and ignores items
// added since.
TEST_F(CompressArchiveTest, DuplicatePolicies) {
  struct Case {
    TVazCompressionDuplicateCheck check;
    TVazCompressionDuplicateAction action;
    std::vector<std::string> before;  // added with dcNone
    std::vector<std::string> added;   // added with the policy
    // The position each add returned, or -1 where the item was skipped.
    std::vector<int32_t> results;
    std::vector<std::string> names;
  };
  // In the second case the list is a, b. Adding A removes a, leaving b at 0, and puts A at 1; c
  // then follows at 2. In the fifth, X replaces x and lands at 1 behind y, but the next x finds
  // only the newly added X, which dcExisting does not count, and so goes in at 2.
  const Case cases[] = {
      {dcAll, daOverwrite, {}, {"a.txt", "A.TXT"}, {0, 0}, {"A.TXT"}},
      {dcAll, daOverwrite, {"a", "b"}, {"A", "c"}, {1, 2}, {"b", "A", "c"}},
      {dcAll, daSkip, {"x"}, {"X", "y", "Y"}, {-1, 1, -1}, {"x", "y"}},
      {dcExisting, daOverwrite, {"x", "y"}, {"z", "z"}, {2, 3}, {"x", "y", "z", "z"}},
      {dcExisting, daOverwrite, {"x", "y"}, {"X", "x"}, {1, 2}, {"y", "X", "x"}},
      {dcExisting, daSkip, {"x"}, {"X", "q"}, {-1, 1}, {"x", "q"}},
      // the index names each duplicate after its last holder, which the overwrite replaces
      {dcAll, daOverwrite, {"d", "e", "d"}, {"D"}, {2}, {"d", "e", "D"}},
  };
  for (const Case& c : cases) {
    Archive = ClassOf<TTestCompressArchive>().Create(nullptr, 0, false);
    for (const std::string& name : c.before) AddNamed(name);
    // The policy is set only after the first names are in. That lets the list start with
    // duplicates, as in d, e, d, and makes those names the existing ones for dcExisting.
    Archive->SetDuplicateCheck(c.check);
    Archive->SetDuplicateAction(c.action);
    std::vector<int32_t> results;
    for (const std::string& name : c.added) results.push_back(AddNamed(name));
    EXPECT_EQ(results, c.results) << c.check << c.action << c.added[0];
    EXPECT_EQ(Names(), c.names) << c.check << c.action << c.added[0];
  }
}

TEST_F(CompressArchiveTest, DuplicateWithErrorRaisesAndAddsNothing) {
  Archive->SetDuplicateCheck(dcAll);
  Archive->SetDuplicateAction(daError);
  AddNamed("docs/a.txt");
  try {
    AddNamed("DOCS/A.txt");
    FAIL();
  } catch (const EVazCompressionError& e) {
    // The message quotes the name as the caller gave it, not the spelling already stored.
    EXPECT_EQ(e.Message(), "The file DOCS/A.txt already exists in the archive");
  }
  // The check comes before any change, so the list and the index both still hold just the first
  // item.
  EXPECT_EQ(Names(), std::vector<std::string>{"docs/a.txt"});
  EXPECT_EQ(IndexNames(), std::vector<std::string>{"docs/a.txt"});
}

TEST_F(CompressArchiveTest, RenameKeepsTheIndexCurrent) {
  Archive->SetDuplicateCheck(dcAll);
  Archive->SetDuplicateAction(daError);
  AddNamed("a");
  AddNamed("b");
  // The old entry must go as the new one comes in. Were "a" left in the index, the add at the end
  // of this test would raise under daError instead of returning 2.
  Archive->Items(0).SetPackedName("c");
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"b", "c"}));
  try {
    Archive->Items(0).SetPackedName("B");
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "The file B already exists in the archive");
  }
  // The refused rename keeps the old name and its entry.
  EXPECT_EQ(Archive->Items(0).PackedName(), "c");
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"b", "c"}));
  Archive->Items(0).SetPackedName("C");  // a change of case only is its own name
  // By byte value "C" would sort before "b", so the order here shows that the index sorts without
  // regard to case.
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"b", "C"}));
  EXPECT_EQ(AddNamed("a"), 2);
}

// The index points at items, so an entry left behind by ClearItems would refer to an item that is
// gone. The add afterwards starts again at 0.
TEST_F(CompressArchiveTest, RemovedItemsLeaveTheIndex) {
  Archive->SetDuplicateCheck(dcAll);
  AddNamed("a");
  AddNamed("b");
  Archive->ClearItems();
  EXPECT_TRUE(IndexNames().empty());
  EXPECT_EQ(AddNamed("a"), 0);
}

TEST_F(CompressArchiveTest, AddFileFromAName) {
  WriteText("f.txt", "0123456789");
  EXPECT_EQ(Archive->AddFile("dir/f.txt", Path("f.txt")), 0);
  TVazCompressionItem& item = Archive->Items(0);
  EXPECT_EQ(item.PackedName(), "dir/f.txt");
  EXPECT_EQ(item.FileName(), Path("f.txt"));
  EXPECT_EQ(item.FileSize(), 10);
  EXPECT_EQ(item.HostOS(), "Unix");
  // A file that cannot be queried is added with its names only.
  EXPECT_EQ(Archive->AddFile("g", Path("missing")), 1);
  // Size, times and attributes are left out of the valid set, so a reader can tell unknown values
  // from real zeros.
  EXPECT_EQ(Archive->Items(1).ValidProperties(), (TVazCompressionItemProperties{ipPackedName, ipFileName}));
}

TEST_F(CompressArchiveTest, AddFileFromAStreamCountsFromItsPosition) {
  auto* stream = new TMemoryStream;
  stream->SetSize(100);
  // Data before the current position is not part of the item: 100 bytes less the 10 already passed
  // gives a size of 90.
  stream->SetPosition(10);
  // Taken before the add, because a stream has no file times and the item gets the current time.
  // The three times are equal, so the clock's value is shared between them.
  const TFileTime before = NowFileTime();
  EXPECT_EQ(Archive->AddFile("s.bin", stream, true), 0);
  TVazCompressionItem& item = Archive->Items(0);
  EXPECT_EQ(item.FileSize(), 90);
  EXPECT_EQ(item.Stream(), stream);
  EXPECT_TRUE(item.OwnsStream());
  EXPECT_EQ(item.Attributes(), 0u);
  EXPECT_EQ(item.HostOS(), "Unix");
  EXPECT_GE(item.LastWriteTime(), before);
  EXPECT_EQ(item.CreationTime(), item.LastWriteTime());
  EXPECT_EQ(item.LastAccessTime(), item.LastWriteTime());
}

TEST_F(CompressArchiveTest, AddFileWithoutAStreamIsRefused) {
  try {
    Archive->AddFile("s.bin", nullptr, false);
    FAIL();
  } catch (const EArgumentException& e) {
    // A null stream is refused at the add, where the name can still be reported, and no half-made
    // item stays in the list.
    EXPECT_EQ(e.Message(), "No stream given for \"s.bin\"");
  }
  EXPECT_EQ(Archive->ItemCount(), 0);
}

TEST_F(CompressArchiveTest, EmptyPackedNameIsNotValid) {
  AddNamed("");
  // The item is still added, but an empty name counts as not set.
  EXPECT_FALSE(Archive->Items(0).ValidProperties().Contains(ipPackedName));
}

TEST_F(CompressArchiveTest, EveryAddIsRefusedWhileCompressing) {
  WriteText("f", "x");
  // Sets the state by hand, so the refusal can be tested without running a real compression.
  Archive->SetCompressing(true);
  auto expectRefused = [&](auto add) {
    try {
      add();
      ADD_FAILURE();
    } catch (const EVazCompressionError& e) {
      EXPECT_EQ(e.Message(), "Operation is not supported while compressing");
    }
  };
  expectRefused([&] { Archive->AddFile("f", Path("f")); });
  expectRefused([&] { Archive->AddFile("s", new TMemoryStream, true); });  // the stream is freed
  expectRefused([&] { Archive->AddDirectory("d", Dir, true, true); });
  // The empty directory name gives the same message, so the state is checked before the arguments
  // matter.
  expectRefused([&] { Archive->AddDirectory("d", "", false, false); });
  Archive->SetCompressing(false);
  EXPECT_EQ(Archive->ItemCount(), 0);
}

TEST_F(CompressArchiveTest, UpdateArchiveChecksAgainstExistingNames) {
  auto update = ClassOf<TTestUpdateArchive>().Create(Path("u.vztu"), 0, false);
  EXPECT_EQ(update->DuplicateCheck(), dcExisting);
  EXPECT_EQ(update->ItemAccess(), saReadOnly);
  update->SetDecompressing(true);
  // Item access depends on the state: items are read while compressing, but must be created once
  // the same archive extracts them.
  EXPECT_EQ(update->ItemAccess(), saCreate);
  update->SetDecompressing(false);
}

}  // namespace
}  // namespace vaz
