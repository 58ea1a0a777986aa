// The library-backed archive classes around their operations: handlers made once, busy
// guards, temporary names, selections, and what a writer does to a file already there.
#include "BridgeTestSupport.h"

#include "FormatSignature.h"
#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/model/Errors.h>
#include "Library.h"
#include "Interfaces.h"
#include "SevenzipHandler.h"

namespace vaz::test {
namespace {

// Runs whole operations on real files and compares the outcome with what the `7z` command makes or
// reads. A test writes its inputs into the temp folder, opens an archive class on a path there,
// runs Compress, ListFiles or an extraction, and then checks both the files and the state left in
// the object. Items exist only after ListFiles or AddFile, so selections and targets are set after
// that. Event handlers run inside the extraction call, which is how the busy guards are reached.
TEST_F(BridgeTest, CompressReusesItsHandlerAndCutsAnOlderLongerFile) {
  WriteText("old.zip", Content(200000, 9));  // a longer file of other bytes
  WriteText("a.txt", Content(1000, 1));
  auto archive = Open<TVazZipCompressArchive>(Path("old.zip"));
  archive->AddFile("a.txt", Path("a.txt"));
  archive->Compress();
  // Kept as a bare address for comparison only; a handler made anew by the second Compress would
  // show as a different one.
  IOutArchive* first = SevenzipOutArchive(*archive).Get();
  archive->Compress();
  EXPECT_EQ(SevenzipOutArchive(*archive).Get(), first);
  archive.reset();
  // The old file held 200000 bytes and the new archive holds one text of 1000, so anything near
  // the old size means its tail was left behind.
  EXPECT_LT(std::filesystem::file_size(Path("old.zip")), 5000u);
  const TCommandResult tested = Peer("t old.zip");
  EXPECT_EQ(tested.ExitCode, 0) << tested.Output;
  EXPECT_EQ(PeerListing(Path("old.zip")), (std::map<std::string, std::string>{{"a.txt", "1000"}}));
}

TEST_F(BridgeTest, ClassWithoutHandlerIsRefused) {
  auto archive = ClassOf<TVazSevenzipCompressArchive>().Create(Path("x.bin"), 0, false);
  try {
    archive->Compress();
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(),
              "Sevenzip: Failed to get out archive interface for class {00000000-0000-0000-0000-000000000000}");
  }
  // A failure before any work began must still clear the busy state, or the object would refuse
  // its next operation.
  EXPECT_FALSE(archive->Compressing());
  auto reader = ClassOf<TVazSevenzipDecompressArchive>().Create(Path("x.bin"), 0, false);
  EXPECT_THROW(reader->ListFiles(), EVazCompressionError);
}

TEST_F(BridgeTest, UpdateOfANewTargetAvoidsAnExistingTmpName) {
  // Takes the first temporary name the engine would choose for this target.
  WriteText("new.7z.tmp", "someone else's");
  WriteText("a.txt", "a");
  auto archive = Open<TVaz7zUpdateArchive>(Path("new.7z"));
  archive->AddFile("a.txt", Path("a.txt"));
  archive->Compress();
  // With "new.7z.tmp" taken, a number goes in before the extension, giving "new.7z1.tmp". The name
  // can still be read after the file itself is gone.
  EXPECT_EQ(archive->Volumes(0).TmpFileName(), Path("new.7z1.tmp"));
  EXPECT_EQ(ReadFile(Path("new.7z.tmp")), "someone else's");
  EXPECT_FALSE(Exists("new.7z1.tmp"));
  EXPECT_EQ(Peer("t new.7z").ExitCode, 0);
}

TEST_F(BridgeTest, EmptyUpdateWritesAnEmptyArchive) {
  auto archive = Open<TVazZipUpdateArchive>(Path("empty.zip"));
  archive->Compress();
  EXPECT_TRUE(Exists("empty.zip"));
  EXPECT_TRUE(TmpFiles().empty());
  EXPECT_EQ(Peer("t empty.zip").ExitCode, 0);
}

TEST_F(BridgeTest, ListingTwiceAndSelectedExtraction) {
  WriteText("src/a.txt", "a");
  WriteText("src/b.txt", "b");
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a -tzip ../l.zip a.txt b.txt").ExitCode, 0);
  auto archive = Open<TVazZipDecompressArchive>(Path("l.zip"));
  archive->ListFiles();
  // The second listing must replace the first: appending would give 4 items instead of 2.
  archive->ListFiles();
  ASSERT_EQ(archive->ItemCount(), 2);
  // Nothing is selected yet, so not even the destination folder is created.
  archive->ExtractSelected(Path("none"), true);
  EXPECT_FALSE(Exists("none"));
  archive->Items(1).SetSelected(true);
  archive->ExtractSelected(Path("some"), true);
  EXPECT_EQ(FilesBelow("some"), (std::map<std::string, std::string>{{"b.txt", "b"}}));
  // The folder passed to an extraction is not kept as the archive's own destination.
  EXPECT_EQ(archive->DestinationDir(), "");
}

TEST_F(BridgeTest, NoOtherOperationWhileExtracting) {
  WriteText("src/a.txt", "a");
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a -tzip ../u.zip a.txt").ExitCode, 0);
  auto archive = Open<TVazZipUpdateArchive>(Path("u.zip"));
  archive->ListFiles();
  std::string refused;
  // Called in the middle of ExtractAll, while the archive is decompressing. The exceptions are
  // caught inside the handler, so returning true lets the extraction go on, and the file checked
  // at the end shows that the refused calls did it no harm.
  archive->SetOnExtract([&](TVazCompressionArchive*, int32_t, std::string&, TStream*&, bool&) {
    try {
      archive->Compress();
    } catch (const EVazCompressionError& e) {
      refused = e.Message();
    }
    EXPECT_THROW(archive->ListFiles(), EVazCompressionError);
    return true;
  });
  archive->ExtractAll(Path("out"), true);
  EXPECT_EQ(refused, "Operation is not supported while decompressing");
  EXPECT_EQ(FilesBelow("out"), (std::map<std::string, std::string>{{"a.txt", "a"}}));
}

// Without folder creation a directory item makes nothing, least of all a file of its name.
TEST_F(BridgeTest, DirectoryItemWithoutFolderCreationMakesNoFile) {
  std::filesystem::create_directories(Path("src/dir"));
  WriteText("src/a.txt", "a");
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a -tzip ../d.zip dir a.txt").ExitCode, 0);
  auto archive = Open<TVazZipDecompressArchive>(Path("d.zip"));
  archive->ListFiles();
  // The extraction is told not to create folders, so its destination has to exist beforehand.
  std::filesystem::create_directories(Path("out"));
  archive->ExtractAll(Path("out"), false);
  EXPECT_FALSE(Exists("out/dir"));
  EXPECT_EQ(FilesBelow("out"), (std::map<std::string, std::string>{{"a.txt", "a"}}));
}

// Extracts a listed archive twice, to "first" and to "second": a target the engine worked out
// goes with its extraction, while one the caller set (b) or the extraction handler chose (c)
// stays with the item.
template <class TArchive>
void ExtractTwice(BridgeTest& Test, const std::string& ArchiveName) {
  // Names the class in failure messages, since the same checks run for more than one.
  SCOPED_TRACE(ClassOf<TArchive>()->ClassName);
  auto archive = BridgeTest::Open<TArchive>(ArchiveName);
  archive->ListFiles();
  // Looks items up by packed name, so the checks don't depend on the order in which the library
  // lists them.
  auto item = [&](const std::string& Name) -> TVazCompressionItem& {
    for (int32_t i = 0; i < archive->ItemCount(); ++i)
      if (archive->Items(i).PackedName() == Name) return archive->Items(i);
    throw EListError("no item " + Name);
  };
  item("b.txt").SetFileName(Test.Path("set/b.txt"));
  // FileName is a reference to the engine's target, so assigning to it redirects the item. Other
  // items pass through unchanged and go where the engine or the caller put them.
  archive->SetOnExtract([&](TVazCompressionArchive*, int32_t Index, std::string& FileName, TStream*&, bool&) {
    if (archive->Items(Index).PackedName() == "c.txt") FileName = Test.Path("chosen/c.txt");
    return true;
  });
  archive->ExtractAll(Test.Path("first"), true);
  archive->ExtractAll(Test.Path("second"), true);
  const std::map<std::string, std::string> a{{"a.txt", "a"}};
  EXPECT_EQ(Test.FilesBelow("first"), a);
  // If the target worked out for "first" had stayed with the item, a.txt would be written there
  // again and "second" would lack it.
  EXPECT_EQ(Test.FilesBelow("second"), a);
  EXPECT_EQ(Test.FilesBelow("set"), (std::map<std::string, std::string>{{"b.txt", "b"}}));
  EXPECT_EQ(Test.FilesBelow("chosen"), (std::map<std::string, std::string>{{"c.txt", "c"}}));
  // Empty again after both runs, whereas the two chosen paths below survive them.
  EXPECT_EQ(item("a.txt").FileName(), "");
  EXPECT_EQ(item("b.txt").FileName(), Test.Path("set/b.txt"));
  EXPECT_EQ(item("c.txt").FileName(), Test.Path("chosen/c.txt"));
}

TEST_F(BridgeTest, EachExtractionWorksOutItsOwnTargets) {
  WriteText("src/a.txt", "a");
  WriteText("src/b.txt", "b");
  WriteText("src/c.txt", "c");
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a -t7z ../t.7z a.txt b.txt c.txt").ExitCode, 0);
  ExtractTwice<TVaz7zDecompressArchive>(*this, Path("t.7z"));
  // Files left by the first class would satisfy the checks even if the second class extracted
  // nothing.
  for (const char* folder : {"first", "second", "set", "chosen"}) std::filesystem::remove_all(Path(folder));
  ExtractTwice<TVaz7zUpdateArchive>(*this, Path("t.7z"));
}

TEST(Signature, ListedForTheClassId) {
  // The signatures are looked up with the library present, so it is loaded before the first query.
  ASSERT_TRUE(LoadSevenzipLibrary());
  EXPECT_EQ(ClassOf<TVaz7zDecompressArchive>()->ArchiveSignature(),
            (TDynByteArray{0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}));
  EXPECT_EQ(ClassOf<TVazGZipUpdateArchive>()->ArchiveSignature(), (TDynByteArray{0x1F, 0x8B, 0x08}));
  EXPECT_EQ(FindFormatSignature(SevenzipFormatClassId(0x02)), (TDynByteArray{0x42, 0x5A, 0x68}));
  EXPECT_TRUE(ClassOf<TVazZipCompressArchive>()->ArchiveSignature().empty());
  // An id that matches no format gives an empty array rather than an error, the same answer as for
  // a class without a listed signature.
  EXPECT_TRUE(FindFormatSignature(TGUID{}).empty());
}

}  // namespace
}  // namespace vaz::test
