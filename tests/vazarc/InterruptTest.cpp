// Ctrl-C stops the work through the engine's cancellation: exit code 255, no partial or
// temporary file, and an archive that was being updated stays as it was.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

class Interrupts : public TVazarcTest {
 protected:
  void SetUp() override {
    TVazarcTest::SetUp();
    // Incompressible and large, so that the best level takes seconds.
    WriteText("big/noise.bin", SampleBytes(48u << 20, 11, false));
    WriteText("big/small.txt", "small\n");
  }

  // Starts vazarc, waits until the file it writes in the folder `written` (below Dir) has
  // begun (the work is under way), stops it with SIGINT and returns the exit code.
  int InterruptWhen(const std::vector<std::string>& args, const std::string& written) {
    std::vector<std::string> argv{VazarcPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    int pid = StartProgram(argv, Dir);
    // By the clock, not by a count of looks: on a loaded machine a look takes long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (WrittenFileSize(pid, Path(written)) <= 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, SIGINT);
    return WaitProgram(pid);
  }

  std::vector<std::string> FilesNamed(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& name : TreeOf(Dir))
      if (name.rfind(prefix, 0) == 0) found.push_back(name);
    return found;
  }
};

TEST_F(Interrupts, StoppingANewArchiveLeavesNoFile) {
  EXPECT_EQ(InterruptWhen({"a", "-mx=9", "new.7z", "big"}, "."), 255);
  EXPECT_TRUE(FilesNamed("new.7z").empty());
}

TEST_F(Interrupts, StoppingANewCompressedTarLeavesNoFile) {
  // Both threads stop: the compressor that was cancelled and the tar writer feeding it.
  EXPECT_EQ(InterruptWhen({"a", "-mx=9", "new.tar.bz2", "big"}, "."), 255);
  EXPECT_TRUE(FilesNamed("new.tar").empty());
}

TEST_F(Interrupts, StoppingAnUpdateKeepsTheOldArchive) {
  WriteText("old.txt", "old\n");
  ASSERT_EQ(SevenZip({"a", "old.7z", "old.txt"}).ExitCode, 0);
  const std::string before = ReadText("old.7z");
  EXPECT_EQ(InterruptWhen({"a", "-mx=9", "old.7z", "big"}, "."), 255);
  EXPECT_TRUE(ReadText("old.7z") == before);
  EXPECT_EQ(FilesNamed("old.7z"), (std::vector<std::string>{"old.7z"}));
}

TEST_F(Interrupts, StoppingTheRewriteOfACompressedTarKeepsTheOldOne) {
  ASSERT_EQ(RunProgram({"tar", "-cjf", "old.tar.bz2", "big/small.txt"}, Dir).ExitCode, 0);
  const std::string before = ReadText("old.tar.bz2");
  EXPECT_EQ(InterruptWhen({"a", "-mx=9", "old.tar.bz2", "big/noise.bin"}, "."), 255);
  EXPECT_TRUE(ReadText("old.tar.bz2") == before);
  EXPECT_EQ(FilesNamed("old.tar"), (std::vector<std::string>{"old.tar.bz2"}));
}

TEST_F(Interrupts, StoppingAnExtractionRemovesThePartlyWrittenFile) {
  // BZip2 decodes slowly, so the extraction is still writing when the stop comes.
  ASSERT_EQ(SevenZip({"a", "-mx=1", "-mm=BZip2", "big.zip", "big/noise.bin"}).ExitCode, 0);
  EXPECT_EQ(InterruptWhen({"x", "-oout", "big.zip"}, "out/big"), 255);
  EXPECT_EQ(FilesNamed("out/big/"), (std::vector<std::string>{"out/big/"}));
}

TEST_F(Interrupts, StoppingAnExtractionOfACompressedTarStopsTheDecoderToo) {
  ASSERT_EQ(RunProgram({"tar", "-cjf", "big.tar.bz2", "big"}, Dir).ExitCode, 0);
  EXPECT_EQ(InterruptWhen({"x", "-oout", "big.tar.bz2"}, "out/big"), 255);
  // On a busy machine the stop may come while the tar is still being listed, before the
  // folder is made; either way no file is left in it.
  const std::vector<std::string> left = FilesNamed("out/big/");
  EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"out/big/"}) << left.size();
  EXPECT_TRUE(FilesNamed("big.tar").size() == 1);
}

}  // namespace
}  // namespace vaz::test
