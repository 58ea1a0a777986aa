// Items of a listing read their properties from the library's handler as they are asked for:
// what they answer is what items filled from the handler at once answer, a value given
// after the listing wins over the entry's, and the state an extraction leaves in an item goes
// with the extraction but for its outcome. The archives are the `7z` command's.
#include "BridgeTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/model/Errors.h>
#include "ItemLoader.h"
#include "ListedItems.h"
#include "SevenzipHandler.h"

namespace vaz::test {
namespace {

class ListedItems : public BridgeTest {
 protected:
  // Files, a folder, an empty file, a symbolic link and a second name of a file.
  void SetUp() override {
    BridgeTest::SetUp();
    WriteText("src/a.txt", Content(3000, 1));
    WriteText("src/sub/b.data", Content(70000, 2));
    WriteText("src/sub/deeper/c", "");
    ::chmod(Path("src/a.txt").c_str(), 0640);
    ASSERT_EQ(::symlink("a.txt", Path("src/link").c_str()), 0);
    ASSERT_EQ(::link(Path("src/a.txt").c_str(), Path("src/sub/again.txt").c_str()), 0);
  }

  std::unique_ptr<TVazSevenzipDecompressArchive> List(const std::string& Archive, const std::string& Switches) {
    const TCommandResult made = RunCommand("cd " + Quote(Path("src")) + " && 7z a -bd " + Switches + " " +
                                           Quote(Path(Archive)) + " . >/dev/null");
    EXPECT_EQ(made.ExitCode, 0) << made.Output;
    std::unique_ptr<TVazSevenzipDecompressArchive> reader;
    if (Archive.ends_with(".7z"))
      reader = ClassOf<TVaz7zDecompressArchive>().Create(Path(Archive), 0, false);
    else if (Archive.ends_with(".tar"))
      reader = ClassOf<TVazTarDecompressArchive>().Create(Path(Archive), 0, false);
    else
      reader = ClassOf<TVazZipDecompressArchive>().Create(Path(Archive), 0, false);
    reader->ListFiles();
    return reader;
  }

  // What an item filled from the handler at once answers for entry Index of Archive.
  static TItemSnapshot Loaded(TVazSevenzipDecompressArchive& Archive, int32_t Index) {
    std::unique_ptr<TVazCompressionItem> item = Archive.CreateItem();
    LoadItemFromArchive(SevenzipInArchive(Archive).Get(), Index, *item);
    return Snapshot(*item);
  }
};

struct TFormat {
  const char* Name;
  const char* Archive;
  const char* Switches;
};

class ListedFormats : public ListedItems, public ::testing::WithParamInterface<TFormat> {};

// Every property, in every order a caller may ask for them: the item reads them from the
// handler and holds nothing of its own.
TEST_P(ListedFormats, AnswerWhatItemsFilledAtOnceAnswer) {
  auto reader = List(GetParam().Archive, GetParam().Switches);
  ASSERT_GE(reader->ItemCount(), 7);
  bool link = false, hardLink = false;
  for (int32_t i = 0; i < reader->ItemCount(); ++i) {
    const TVazCompressionItem& item = reader->Items(i);
    EXPECT_TRUE(TVazListedItems::ReadsEntries(item));
    const TItemSnapshot expected = Loaded(*reader, i);
    EXPECT_EQ(Snapshot(item), expected) << i;
    // Once more, a property at a time across the items, as the steps of an extraction ask.
    EXPECT_EQ(item.PackedName(), expected.PackedName);
    link |= !item.Link().empty();
    hardLink |= !item.HardLink().empty();
    EXPECT_FALSE(TVazListedItems::HoldsValues(item));
    EXPECT_FALSE(TVazListedItems::HoldsWorkState(item));
  }
  for (int32_t i = reader->ItemCount() - 1; i >= 0; --i) EXPECT_EQ(reader->Items(i).FileSize(), Loaded(*reader, i).FileSize);
  if (std::string(GetParam().Name) == "Tar") {
    EXPECT_TRUE(link);
  }
  EXPECT_EQ(hardLink, std::string(GetParam().Name) == "Tar");
}

INSTANTIATE_TEST_SUITE_P(Peer, ListedFormats,
                         ::testing::Values(TFormat{"Tar", "a.tar", "-ttar -snl -snh"},
                                           TFormat{"Zip", "a.zip", "-tzip -snl"},
                                           TFormat{"SevenZip", "a.7z", "-snl -ms=off"},
                                           TFormat{"SevenZipEncrypted", "b.7z", "-snl -psecret"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A value written after the listing is the item's own; the rest still comes from the entry.
TEST_F(ListedItems, AValueGivenAfterTheListingWins) {
  auto reader = List("a.zip", "-tzip");
  int32_t index = -1;
  for (int32_t i = 0; i < reader->ItemCount(); ++i)
    if (reader->Items(i).PackedName() == "sub/b.data") index = i;
  ASSERT_GE(index, 0);
  TVazCompressionItem& item = reader->Items(index);
  TItemSnapshot expected = Loaded(*reader, index);
  item.SetComment("new comment");
  item.SetLastWriteTime(133000000000000000ull);
  item.SetPackedName("sub/renamed.bin");
  item.SetDirectory(true);
  expected.Comment = "new comment";
  expected.LastWriteTime = 133000000000000000ull;
  expected.PackedName = "sub/renamed.bin";
  expected.PackedExtension = ".bin";
  expected.Attributes |= 0x10;
  expected.Directory = true;
  const TVazCompressionItemProperties given{ipComment, ipLastWriteTime, ipPackedName, ipAttributes};
  expected.Valid |= given.Bits();
  expected.Modified = given.Bits();
  EXPECT_EQ(Snapshot(item), expected);
  // Given values stay the item's when the set of modified ones is cleared.
  item.SetModifiedProperties({});
  expected.Modified = 0;
  EXPECT_EQ(Snapshot(item), expected);
  // The other items did not change.
  for (int32_t i = 0; i < reader->ItemCount(); ++i)
    if (i != index) {
      EXPECT_EQ(Snapshot(reader->Items(i)), Loaded(*reader, i)) << i;
    }
}

class AfterExtraction : public ListedItems, public ::testing::WithParamInterface<uint32_t> {};

// An extraction leaves each item its outcome, refusal and error, and nothing else of its work:
// the target it worked out, the file it wrote and the values it held for the workers are gone.
TEST_P(AfterExtraction, ItemsKeepTheirOutcomeAndNothingElse) {
  auto reader = List("a.zip", "-tzip");
  // A folder where the file a.txt is to go.
  ASSERT_TRUE(std::filesystem::create_directories(Path("out/a.txt")));
  reader->SetExtractionWorkers(GetParam());
  EXPECT_THROW(reader->ExtractAll(Path("out"), true), EVazCompressionWriteError);
  int refused = 0;
  for (int32_t i = 0; i < reader->ItemCount(); ++i) {
    const TVazCompressionItem& item = reader->Items(i);
    EXPECT_FALSE(TVazListedItems::HoldsWorkState(item)) << item.PackedName();
    EXPECT_FALSE(TVazListedItems::HoldsValues(item)) << item.PackedName();
    EXPECT_EQ(item.FileName(), "");
    EXPECT_EQ(Snapshot(item), Loaded(*reader, i));
    if (item.PackedName() == "a.txt") {
      ++refused;
      EXPECT_EQ(item.ExtractionRefusal(), erClash);
      EXPECT_EQ(item.ExtractionError(), EISDIR);
      EXPECT_EQ(item.OperationSuccess(), osWriteError);
    } else {
      EXPECT_EQ(item.ExtractionRefusal(), erNone) << item.PackedName();
      if (!item.Directory()) {
        EXPECT_EQ(item.OperationSuccess(), osOK) << item.PackedName();
      }
    }
  }
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(ReadFile(Path("out/sub/b.data")), Content(70000, 2));
}

// While an extraction runs, only the item in hand holds work state: one done, extracted or
// refused, keeps its outcome alone.
TEST_F(ListedItems, OnlyTheItemInHandHoldsWorkState) {
  auto reader = List("a.tar", "-ttar -snl");
  ASSERT_TRUE(std::filesystem::create_directories(Path("out/a.txt")));
  int asked = 0;
  reader->SetOnExtract([&](TVazCompressionArchive*, int32_t index, auto&...) {
    for (int32_t i = 0; i < reader->ItemCount(); ++i)
      if (i != index) {
        EXPECT_FALSE(TVazListedItems::HoldsWorkState(reader->Items(i))) << index << " " << i;
      }
    return ++asked, true;
  });
  EXPECT_THROW(reader->ExtractAll(Path("out"), true), EVazCompressionWriteError);
  EXPECT_EQ(asked, reader->ItemCount());
  for (int32_t i = 0; i < reader->ItemCount(); ++i) {
    const TVazCompressionItem& item = reader->Items(i);
    const bool clash = item.PackedName() == "a.txt";
    EXPECT_EQ(item.ExtractionRefusal(), clash ? erClash : erNone) << item.PackedName();
    if (!item.Directory()) {
      EXPECT_EQ(item.OperationSuccess(), clash ? osWriteError : osOK) << item.PackedName();
    }
  }
  EXPECT_EQ(ReadFile(Path("out/sub/b.data")), Content(70000, 2));
}

INSTANTIATE_TEST_SUITE_P(Workers, AfterExtraction, ::testing::Values(1u, 4u),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

}  // namespace
}  // namespace vaz::test
