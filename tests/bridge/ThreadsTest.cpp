// The library calls back from its own threads when it is given several: writing and
// extracting a 7z archive with four threads (run under the sanitizers in CI).
#include "BridgeTestSupport.h"

#include <atomic>

#include "engine/bridge/SevenzipDecompressArchive.h"
#include "engine/bridge/SevenzipUpdateArchive.h"

namespace vaz::test {
namespace {

TEST_F(BridgeTest, SevenZipWithFourThreads) {
  for (int i = 0; i < 24; ++i) WriteFile("src/f" + std::to_string(i) + ".bin", Content(150000 + i * 1000, i + 1));
  std::atomic<int> reports{0};
  auto count = [&](TVazCompressionArchive*, int64_t, int64_t) { ++reports; };
  {
    auto archive = Open<TVaz7zUpdateArchive>(Path("mt.7z"));
    Supports<IVazArchiveNumberOfThreads>(*archive)->SetNumberOfThreads(4);
    if (auto* solid = Supports<IVazArchiveSolid>(*archive)) solid->SetSolidBlockSize(256 * 1024);
    archive->SetOnProgress(count);
    for (int i = 0; i < 24; ++i) archive->AddFile("f" + std::to_string(i) + ".bin", Path("src/f" + std::to_string(i) + ".bin"));
    archive->Compress();
  }
  EXPECT_GT(reports.load(), 0);
  ASSERT_EQ(Peer("t mt.7z").ExitCode, 0);

  auto reader = Open<TVaz7zDecompressArchive>(Path("mt.7z"));
  Supports<IVazArchiveNumberOfThreads>(*reader)->SetNumberOfThreads(4);
  reader->SetOnProgress(count);
  reader->ListFiles();
  ASSERT_EQ(reader->ItemCount(), 24);
  reader->ExtractAll(Path("out"), true);
  EXPECT_EQ(FilesBelow("out"), FilesBelow("src"));
}

}  // namespace
}  // namespace vaz::test
