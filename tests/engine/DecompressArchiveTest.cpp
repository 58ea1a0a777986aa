/*
 * Checks how a stored name turns into a path below a destination and how an archive readies its
 * items for extraction. ExtractionTargetName is tried alone first. The fixture's tests then list
 * items, set a destination and call PrepareExtraction, which settles the file name, makes the
 * folders needed and asks the OnExtract handler. Nothing is unpacked; the checks look at names,
 * folders, refusals and streams.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "TempFolder.h"
#include "TestArchives.h"
#include <vazarchive/model/Errors.h>
#include "FileAttributes.h"

namespace vaz {
namespace {

using test::TTestDecompressArchive;

TEST(ExtractionTargetName, StaysInsideTheDestination) {
  struct Case {
    const char* dest;
    const char* name;
    const char* target;  // "" : refused
  };
  // Parent steps are counted on the way: a/../x.txt comes back to the destination and is fine,
  // while a/../../x.txt goes one above it and yields an empty string. A part such as ..x is an
  // ordinary name, and a destination that ends in a slash gets no second one.
  const Case cases[] = {
      {"/out", "docs/a.txt", "/out/docs/a.txt"},
      {"/out/", "docs/a.txt", "/out/docs/a.txt"},
      {"/out", "a/../x.txt", "/out/x.txt"},
      {"/out", "./a/./b", "/out/a/b"},
      {"/out", "../x.txt", ""},
      {"/out", "a/../../x.txt", ""},
      {"/out", "..", ""},
      {"/out", "/x.txt", ""},
      {"/out", "..x/y", "/out/..x/y"},
      {"/out", "a\\..\\x", "/out/a\\..\\x"},  // '\' is a plain character here
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractionTargetName(c.dest, c.name), c.target) << c.name;
}

TEST(ExtractionTargetName, RelativeDestinationIsTakenFromTheWorkingFolder) {
  const std::string cwd = std::filesystem::current_path();
  EXPECT_EQ(ExtractionTargetName("out", "a.txt"), cwd + "/out/a.txt");
  EXPECT_EQ(ExtractionTargetName("", "a.txt"), cwd + "/a.txt");
}

class DecompressArchiveTest : public test::TempFolderTest {
 protected:
  std::unique_ptr<TTestDecompressArchive> Archive = ClassOf<TTestDecompressArchive>().Create(nullptr, 0, false);

  // The index serves twice, to pick the item and to tell it its place in the archive.
  bool Prepare(int32_t index) { return Archive->Items(index).PrepareExtraction(index); }
};

TEST_F(DecompressArchiveTest, ClassAnswersAndAbstractOperations) {
  EXPECT_EQ(Archive->VolumeAccess(), saReadOnly);
  EXPECT_EQ(Archive->ItemAccess(), saCreate);
  EXPECT_THROW(Archive->ListFiles(), EAbstractError);
  EXPECT_NO_THROW(Archive->ExtractAll(Dir, true));
  EXPECT_NO_THROW(Archive->ExtractSelected(Dir, true));
}

TEST_F(DecompressArchiveTest, TargetBelowTheDestinationWithFolders) {
  TVazCompressionItem& file = Archive->AddListed("docs/a.txt");
  TVazCompressionItem& dir = Archive->AddListed("docs/sub", faDirectory);
  Archive->SetDestination(Path("out"), true);
  EXPECT_TRUE(Prepare(0));
  EXPECT_EQ(file.FileName(), Path("out/docs/a.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("out/docs")));
  EXPECT_FALSE(Exists("out/docs/a.txt"));  // the file comes later, through the item's stream
  EXPECT_TRUE(Prepare(1));
  EXPECT_TRUE(std::filesystem::is_directory(Path("out/docs/sub")));
  EXPECT_EQ(dir.FileName(), Path("out/docs/sub"));
  EXPECT_FALSE(file.ModifiedProperties().Contains(ipFileName));  // written directly
}

TEST_F(DecompressArchiveTest, EscapingNamesGetNoTargetAndNoEvent) {
  Archive->AddListed("../x.txt");
  Archive->AddListed("/x.txt");
  Archive->SetDestination(Path("out"), true);
  bool asked = false;
  // The assignment both records the call and accepts the item, so a refusal must come from the
  // name check, ahead of the handler and of any folder being made.
  Archive->SetOnExtract([&](auto...) { return asked = true; });
  EXPECT_FALSE(Prepare(0));
  EXPECT_FALSE(Prepare(1));
  EXPECT_FALSE(asked);
  EXPECT_EQ(Archive->Items(0).FileName(), "");
  EXPECT_FALSE(Exists("out"));
}

TEST_F(DecompressArchiveTest, ExtractHandlerMayRedirectOrSkip) {
  TVazCompressionItem& kept = Archive->AddListed("a.txt");
  // Set before preparation, this name reaches the handler in place of one built from the
  // destination.
  kept.SetFileName(Path("chosen.txt"));
  Archive->AddListed("b.txt");
  Archive->SetDestination(Path("out"), false);
  TMemoryStream sink;
  std::vector<int32_t> seen;
  Archive->SetOnExtract([&](TVazCompressionArchive* sender, int32_t index, std::string& name, TStream*& stream,
                            bool& owns) {
    EXPECT_EQ(sender, Archive.get());
    seen.push_back(index);
    if (index == 0) {
      EXPECT_EQ(name, Path("chosen.txt"));  // a name set before stays
    }
    if (index == 1) {
      stream = &sink;
      // sink lives on the stack, so the item must not free it.
      owns = false;
    }
    return index == 1;
  });
  EXPECT_FALSE(Prepare(0));
  EXPECT_TRUE(Prepare(1));
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Archive->Items(1).Stream(), &sink);
}

TEST_F(DecompressArchiveTest, NamelessItemIsNamedAfterTheVolume) {
  auto archive = ClassOf<TTestDecompressArchive>().Create(Path("in/data.gz"), 0, false);
  TVazCompressionItem& item = archive->AddListed("");
  item.SetPackedExtension(".tar");
  std::filesystem::create_directories(Path("out"));
  archive->SetDestination(Path("out"), false);
  EXPECT_TRUE(item.PrepareExtraction(0));
  // The volume data.gz loses its folder and its .gz, then takes the item's .tar.
  EXPECT_EQ(item.FileName(), Path("out/data.tar"));
  // Without volumes there is no name to take.
  Archive->AddListed("");
  EXPECT_THROW(Prepare(0), EListError);
}

TEST_F(DecompressArchiveTest, ExtractingAllFollowsThePreparedIndex) {
  Archive->AddListed("a");
  Archive->AddListed("b");
  Archive->SetDestination(Path("out"), false);
  Prepare(1);
  // The value -1 marks that no extraction of all items is running, and preparing an item leaves it
  // so. Once it is 0, it moves to the index prepared last.
  EXPECT_EQ(Archive->ExtractingAllIndex(), -1);
  Archive->SetExtractingAllIndex(0);
  Prepare(1);
  EXPECT_EQ(Archive->ExtractingAllIndex(), 1);
}

// A clash fails the one item, with the reason; the extraction goes on with the next.
TEST_F(DecompressArchiveTest, FolderThatCannotBeMadeFailsTheItem) {
  // A plain file where the name needs a folder: blocker/sub cannot be made, and the file must keep
  // its text.
  WriteText("blocker", "x");
  Archive->AddListed("blocker/sub/a.txt");
  Archive->AddListed("fine/a.txt");
  Archive->SetDestination(Dir, true);
  EXPECT_FALSE(Prepare(0));
  EXPECT_EQ(Archive->Items(0).ExtractionRefusal(), erClash);
  EXPECT_EQ(Archive->Items(0).OperationSuccess(), osWriteError);
  EXPECT_EQ(ReadText("blocker"), "x");
  EXPECT_TRUE(Prepare(1));
}

TEST_F(DecompressArchiveTest, WritesRefusedWhileDecompressing) {
  TVazCompressionItem& item = Archive->AddListed("a");
  Archive->SetDecompressing(true);
  try {
    Archive->GuardNotDecompressing();
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "Operation is not supported while decompressing");
  }
  EXPECT_THROW(item.SetPackedName("b"), EVazCompressionError);
  // The setter throws before it stores, so the listed name stands.
  EXPECT_EQ(item.PackedName(), "a");
  Archive->SetDecompressing(false);
}

}  // namespace
}  // namespace vaz
