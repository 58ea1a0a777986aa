// Writing an archive over numbered volumes: the `7z` command accepts the set and the engine
// reads it back.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipUpdateArchive.h>

namespace vaz::test {
namespace {

TEST_F(BridgeTest, SevenZipOverNumberedVolumes) {
  WriteText("src/a.bin", Content(50000, 3));
  WriteText("src/b.txt", Content(20000, 4));
  constexpr int64_t kVolumeSize = 16 * 1024;
  {
    auto archive = ClassOf<TVaz7zUpdateArchive>().Create(Path("data.7z.%.3d"), kVolumeSize, true);
    // Stored, so that the archive really needs several volumes.
    Supports<IVazArchiveCompressionLevel>(*archive)->SetCompressionLevel(0);
    archive->AddFile("a.bin", Path("src/a.bin"));
    archive->AddFile("b.txt", Path("src/b.txt"));
    archive->Compress();
  }
  EXPECT_TRUE(TmpFiles().empty());
  ASSERT_TRUE(Exists("data.7z.004"));
  for (const char* full : {"data.7z.001", "data.7z.002", "data.7z.003"})
    EXPECT_EQ(std::filesystem::file_size(Path(full)), static_cast<uintmax_t>(kVolumeSize)) << full;
  const TCommandResult tested = Peer("t data.7z.001");
  ASSERT_EQ(tested.ExitCode, 0) << tested.Output;

  auto reader = ClassOf<TVaz7zDecompressArchive>().Create(Path("data.7z.%.3d"), kVolumeSize, true);
  reader->ListFiles();
  ASSERT_EQ(reader->ItemCount(), 2);
  reader->ExtractAll(Path("out"), true);
  EXPECT_EQ(FilesBelow("out"), FilesBelow("src"));
}

}  // namespace
}  // namespace vaz::test
