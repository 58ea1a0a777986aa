// The library calls back from its own threads when it is given several: writing and
// extracting with four threads (run under the sanitizers in CI). Zip reads several item
// streams at once; 7z extracts its blocks on several threads.
#include "BridgeTestSupport.h"

#include <atomic>

#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>

namespace vaz::test {
namespace {

struct ThreadsCase {
  const char* Name;
  const char* Archive;
  // Both factories return the base class pointer, so a single test body serves every format.
  std::function<std::unique_ptr<TVazSevenzipUpdateArchive>(const std::string&)> Writer;
  std::function<std::unique_ptr<TVazSevenzipDecompressArchive>(const std::string&)> Reader;
};

class Threads : public BridgeTest, public ::testing::WithParamInterface<ThreadsCase> {};

TEST_P(Threads, FourThreadsWriteAndExtract) {
  const ThreadsCase& c = GetParam();
  // Sizes run from 150000 to 173000 and the second argument differs per file, so data that threads
  // mix up between items shows in the comparison.
  for (int i = 0; i < 24; ++i) WriteText("src/f" + std::to_string(i) + ".bin", Content(150000 + i * 1000, i + 1));
  // Progress may be reported from several threads at once; a plain int would be a data race.
  std::atomic<int> reports{0};
  auto count = [&](TVazCompressionArchive*, int64_t, int64_t) { ++reports; };
  {
    auto archive = c.Writer(Path(c.Archive));
    Supports<IVazArchiveNumberOfThreads>(*archive)->SetNumberOfThreads(4);
    // The option is set only where it is offered. Any two of the files together exceed these
    // 262144 bytes, so the data cannot end up in one block and there is work to share out.
    if (auto* solid = Supports<IVazArchiveSolid>(*archive)) solid->SetSolidBlockSize(256 * 1024);
    archive->SetOnProgress(count);
    for (int i = 0; i < 24; ++i)
      archive->AddFile("f" + std::to_string(i) + ".bin", Path("src/f" + std::to_string(i) + ".bin"));
    // The block ends right after this and destroys the writer, before another program tests the
    // file.
    archive->Compress();
  }
  EXPECT_GT(reports.load(), 0);
  ASSERT_EQ(Peer(std::string("t ") + c.Archive).ExitCode, 0);

  auto reader = c.Reader(Path(c.Archive));
  // The thread count belongs to each archive object, so the reader needs its own.
  Supports<IVazArchiveNumberOfThreads>(*reader)->SetNumberOfThreads(4);
  reader->SetOnProgress(count);
  reader->ListFiles();
  ASSERT_EQ(reader->ItemCount(), 24);
  reader->ExtractAll(Path("out"), true);
  // Compares both whole trees, so a missing, extra or damaged file fails.
  EXPECT_EQ(FilesBelow("out"), FilesBelow("src"));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Threads,
    ::testing::Values(
        ThreadsCase{"SevenZip", "mt.7z",
                    [](const std::string& f) -> std::unique_ptr<TVazSevenzipUpdateArchive> {
                      return ClassOf<TVaz7zUpdateArchive>().Create(f, 0, false);
                    },
                    [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                      return ClassOf<TVaz7zDecompressArchive>().Create(f, 0, false);
                    }},
        ThreadsCase{"Zip", "mt.zip",
                    [](const std::string& f) -> std::unique_ptr<TVazSevenzipUpdateArchive> {
                      return ClassOf<TVazZipUpdateArchive>().Create(f, 0, false);
                    },
                    [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                      return ClassOf<TVazZipDecompressArchive>().Create(f, 0, false);
                    }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
