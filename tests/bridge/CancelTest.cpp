// Cancellation from a progress handler stops the library: the operation raises the library's
// E_ABORT, and nothing half-written stays behind.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/platform/Errors.h>
#include "Types.h"

namespace vaz::test {
namespace {

// The handler only sets a flag on the archive and raises nothing itself, so the error has to come
// from the running operation once it sees the flag.
void CancelOnProgress(TVazCompressionArchive& Archive) {
  Archive.SetOnProgress([](TVazCompressionArchive* Sender, int64_t, int64_t) { Sender->SetCancelCurrentOperation(true); });
}

// Gives S_OK when nothing is raised. An exception of another type passes through and fails the
// test.
template <class F>
HRESULT CodeOf(F&& Operation) {
  try {
    Operation();
  } catch (const EOleException& e) {
    return e.ErrorCode();
  }
  return S_OK;
}

TEST_F(BridgeTest, CompressCancelledFromProgress) {
  WriteText("src/big.bin", Content(4 << 20, 1));
  auto archive = Open<TVaz7zCompressArchive>(Path("c.7z"));
  archive->AddFile("big.bin", Path("src/big.bin"));
  CancelOnProgress(*archive);
  EXPECT_EQ(CodeOf([&] { archive->Compress(); }), E_ABORT);
  EXPECT_FALSE(archive->Compressing());
}

TEST_F(BridgeTest, CompressCancelledBeforeItStarts) {
  WriteText("src/a.txt", "a");
  auto archive = Open<TVazZipCompressArchive>(Path("c.zip"));
  archive->AddFile("a.txt", Path("src/a.txt"));
  // Set with no handler installed, so Compress must honour a flag raised before it was called and
  // not clear it on entry.
  archive->SetCancelCurrentOperation(true);
  EXPECT_EQ(CodeOf([&] { archive->Compress(); }), E_ABORT);
}

TEST_F(BridgeTest, ExtractCancelledFromProgressLeavesNoPartialFile) {
  WriteText("src/one.bin", Content(6 << 20, 2));
  WriteText("src/two.bin", Content(6 << 20, 3));
  // Run inside src so that the items are named one.bin and two.bin, without a folder.
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a -tzip -mx=1 ../c.zip one.bin two.bin").ExitCode, 0);
  auto archive = Open<TVazZipDecompressArchive>(Path("c.zip"));
  // Listed before the handler is installed, so only the extraction can be cancelled by it.
  archive->ListFiles();
  CancelOnProgress(*archive);
  EXPECT_EQ(CodeOf([&] { archive->ExtractAll(Path("out"), true); }), E_ABORT);
  EXPECT_FALSE(archive->Decompressing());
  EXPECT_EQ(archive->CurrentItemIndex(), -1);
  // An empty out folder passes too; a name unknown to src makes at() throw.
  const auto sources = FilesBelow("src");
  for (const auto& [name, bytes] : FilesBelow("out")) EXPECT_TRUE(sources.at(name) == bytes) << name;
}

}  // namespace
}  // namespace vaz::test
