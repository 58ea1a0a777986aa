// Changing an existing archive: unchanged items are copied, dropped ones are gone, new ones
// added; the old file is replaced only after the library finished, and a failed run leaves it
// byte for byte as it was, with no temporary file beside it.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/platform/Errors.h>
#include "Types.h"

namespace vaz::test {
namespace {

// MakeArchive gives each test the same six items on disk and Names compares what is left of them.
// A change to that set also changes the expected lists, sizes and the count of 6 in the tests
// below.
class Update : public BridgeTest {
 protected:
  // data.zip: keep.txt, drop.txt, dir/, dir/a.txt, DIR/sub/b.txt, dir2/c.txt
  void MakeArchive(const std::string& Name) {
    WriteText("src/keep.txt", Content(4000, 1));
    WriteText("src/drop.txt", Content(100, 2));
    WriteText("src/dir/a.txt", "a");
    WriteText("src/DIR/sub/b.txt", "b");
    WriteText("src/dir2/c.txt", "c");
    auto archive = ClassOf<TVazZipUpdateArchive>().Create(Path(Name), 0, false);
    archive->AddFile("keep.txt", Path("src/keep.txt"));
    archive->AddFile("drop.txt", Path("src/drop.txt"));
    // The folder becomes an item of its own here and its file is added separately below; DIR/sub
    // gets no folder item.
    archive->AddDirectory("dir", Path("src/dir"), false, false);
    archive->AddFile("dir/a.txt", Path("src/dir/a.txt"));
    archive->AddFile("DIR/sub/b.txt", Path("src/DIR/sub/b.txt"));
    archive->AddFile("dir2/c.txt", Path("src/dir2/c.txt"));
    archive->Compress();
  }
  // Sorted by bytes, so the expected lists don't depend on the order of items in the archive;
  // upper case comes before lower case.
  static std::vector<std::string> Names(TVazCompressionArchive& Archive) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Archive.ItemCount(); ++i) names.push_back(Archive.Items(i).PackedName());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Update, CopiesUnchangedDropsRemovedAddsNew) {
  MakeArchive("data.zip");
  WriteText("src/new.txt", Content(2500, 5));
  auto archive = Open<TVazZipUpdateArchive>(Path("data.zip"));
  archive->ListFiles();
  // The stored name is drop.txt: names are matched without regard to case.
  archive->RemoveItem("DROP.TXT");
  archive->RemoveItem("Dir");  // the directory, dir/a.txt and DIR/sub/b.txt, not dir2/c.txt
  archive->AddFile("new.txt", Path("src/new.txt"));
  // The item list changes at once, while data.zip on disk stays the old one until Compress.
  EXPECT_EQ(Names(*archive), (std::vector<std::string>{"dir2/c.txt", "keep.txt", "new.txt"}));
  archive->Compress();
  EXPECT_TRUE(TmpFiles().empty());

  const TCommandResult tested = Peer("t data.zip");
  ASSERT_EQ(tested.ExitCode, 0) << tested.Output;
  EXPECT_EQ(PeerListing(Path("data.zip")),
            (std::map<std::string, std::string>{{"dir2/c.txt", "1"}, {"keep.txt", "4000"}, {"new.txt", "2500"}}));
  // The listing above shows only names and sizes; unpacking also proves that the bytes of the
  // copied and the added item are right.
  const TCommandResult extracted = Peer("x -oout data.zip");
  ASSERT_EQ(extracted.ExitCode, 0) << extracted.Output;
  EXPECT_EQ(ReadFile(Path("out/keep.txt")), Content(4000, 1));
  EXPECT_EQ(ReadFile(Path("out/new.txt")), Content(2500, 5));

  // The same object lists the new archive and updates it again.
  archive->ListFiles();
  EXPECT_EQ(Names(*archive), (std::vector<std::string>{"dir2/c.txt", "keep.txt", "new.txt"}));
  // Whichever item comes first may go, so only the count is checked afterwards: 3 - 1 = 2.
  archive->DeleteItem(0);
  archive->Compress();
  EXPECT_EQ(PeerListing(Path("data.zip")).size(), 2u);
  EXPECT_EQ(Peer("t data.zip").ExitCode, 0);
}

TEST_F(Update, DeleteItemOfADirectoryTakesWhatIsBelowIt) {
  MakeArchive("data.zip");
  auto archive = Open<TVazZipUpdateArchive>(Path("data.zip"));
  archive->ListFiles();
  // -1 means not found; the assertion after the loop then ends the test before DeleteItem gets a
  // wrong index.
  int32_t dirIndex = -1;
  for (int32_t i = 0; i < archive->ItemCount(); ++i)
    if (archive->Items(i).PackedName() == "dir") dirIndex = i;
  ASSERT_NE(dirIndex, -1);
  archive->DeleteItem(dirIndex);
  EXPECT_EQ(Names(*archive), (std::vector<std::string>{"dir2/c.txt", "drop.txt", "keep.txt"}));
  // Three of the six items are left, so index 99 is out of range and must throw.
  EXPECT_THROW(archive->DeleteItem(99), EListError);
}

TEST_F(Update, RenamedItemIsWrittenUnderItsNewName) {
  MakeArchive("data.zip");
  auto archive = Open<TVazZipUpdateArchive>(Path("data.zip"));
  archive->ListFiles();
  for (int32_t i = 0; i < archive->ItemCount(); ++i)
    if (archive->Items(i).PackedName() == "keep.txt") archive->Items(i).SetPackedName("kept.txt");
  archive->Compress();
  const auto listed = PeerListing(Path("data.zip"));
  EXPECT_EQ(listed.count("keep.txt"), 0u);
  EXPECT_EQ(listed.at("kept.txt"), "4000");
  ASSERT_EQ(Peer("x -oout data.zip").ExitCode, 0);
  EXPECT_EQ(ReadFile(Path("out/kept.txt")), Content(4000, 1));
}

// One way to make Compress fail: Prepare runs after ListFiles and just before Compress, and
// ExpectedCode is the failure it must lead to.
struct FailureCase {
  const char* Name;
  std::function<void(BridgeTest&, TVazSevenzipUpdateArchive&)> Prepare;
  HRESULT ExpectedCode;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from Update.
class FailedUpdate : public Update, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedUpdate, LeavesTheOldArchiveAsItWas) {
  MakeArchive("data.zip");
  const std::string before = ReadFile(Path("data.zip"));
  auto archive = Open<TVazZipUpdateArchive>(Path("data.zip"));
  archive->ListFiles();
  GetParam().Prepare(*this, *archive);
  try {
    archive->Compress();
    // Records the failure without leaving the test, so the checks after the handlers still run.
    ADD_FAILURE() << "Compress succeeded";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), GetParam().ExpectedCode) << e.Message();
  } catch (const EStreamError& e) {
    // The file's own error, which the library saw as this code.
    EXPECT_EQ(HResultFromErrno(e.ErrorCode()), GetParam().ExpectedCode) << e.Message();
  }
  EXPECT_FALSE(archive->Compressing());
  // Compared inside EXPECT_TRUE, so a mismatch doesn't print the binary content of both archives.
  EXPECT_TRUE(ReadFile(Path("data.zip")) == before);
  EXPECT_TRUE(TmpFiles().empty());
  // The archive object is still usable: the old archive lists as before.
  archive->ListFiles();
  // The item that Prepare added is gone again: listing reads the six from the old file.
  EXPECT_EQ(archive->ItemCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedUpdate,
    ::testing::Values(
        FailureCase{"SourceDeletedAfterAdd",
                    [](BridgeTest& t, TVazSevenzipUpdateArchive& a) {
                      t.WriteText("src/gone.txt", "soon gone");
                      a.AddFile("gone.txt", t.Dir + "src/gone.txt");
                      // Removed between AddFile and Compress, so the missing source only shows
                      // while the new archive is being written.
                      std::filesystem::remove(t.Dir + "src/gone.txt");
                    },
                    HResultFromErrno(ENOENT)},
        FailureCase{"CancelledFromProgress",
                    [](BridgeTest& t, TVazSevenzipUpdateArchive& a) {
                      // 3 << 20 is 3,145,728 bytes.
                      t.WriteText("src/big.bin", BridgeTest::Content(3 << 20, 9));
                      a.AddFile("big.bin", t.Dir + "src/big.bin");
                      // The handler only sets the flag and returns; Compress itself has to stop
                      // and report E_ABORT. Were progress never reported, Compress would succeed
                      // and the test fail.
                      a.SetOnProgress([](TVazCompressionArchive* Sender, int64_t, int64_t) {
                        Sender->SetCancelCurrentOperation(true);
                      });
                    },
                    E_ABORT}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
