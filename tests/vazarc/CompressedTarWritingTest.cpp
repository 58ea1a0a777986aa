// vazarc a onto x.tar.gz, x.tar.bz2, x.tar.xz (and .tgz, .tbz2, .txz) writes a tar and
// compresses it in one step: GNU tar reads back the same tree, and no tar ever lies on disk.
// The outer formats the library only reads are refused with a message that says so.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

struct TTarCase {
  const char* Extension;
  const char* TarFlag;  // GNU tar's switch for the outer format
};

const TTarCase kWritten[] = {
    {"tar.gz", "-z"}, {"tgz", "-z"}, {"tar.bz2", "-j"}, {"tbz2", "-j"}, {"tar.xz", "-J"}, {"txz", "-J"},
};

class CompressedTarWriting : public TVazarcTest, public ::testing::WithParamInterface<TTarCase> {};

TEST_P(CompressedTarWriting, GnuTarReadsBackTheSameTree) {
  MakeSampleTree("src");
  WriteText("src/noise.bin", SampleBytes(6u << 20, 3, false));  // more than the pipe holds
  const std::string archive = std::string("out.") + GetParam().Extension;
  const TRunResult add = Vazarc({"a", "-bsp0", archive, "src"});
  ASSERT_EQ(add.ExitCode, 0) << add.Out << add.Err;
  fs::create_directory(Path("back"));
  const TRunResult untar = RunProgram({"tar", GetParam().TarFlag, "-xf", "../" + archive}, Path("back"));
  ASSERT_EQ(untar.ExitCode, 0) << untar.Err;
  ASSERT_EQ(TreeOf(Path("back/src")), TreeOf(Path("src")));
  for (const std::string& name : TreeOf(Path("src"))) {
    if (name.back() == '/') continue;
    EXPECT_TRUE(ReadFile(Path("back/src/" + name)) == ReadFile(Path("src/" + name))) << name;
  }
  // The archive is the only new file beside the tree: no tar, no temporary.
  for (const auto& entry : fs::directory_iterator(Dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == archive || name == "src" || name == "back") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedTarWriting, ::testing::ValuesIn(kWritten),
                         [](const auto& info) {
                           std::string name = info.param.Extension;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST_F(TVazarcTest, OuterFormatsTheLibraryOnlyReadsAreRefusedForWriting) {
  MakeSampleTree("src");
  for (const char* name : {"out.tar.zst", "out.tar.lzma", "out.tar.Z", "out.taz"}) {
    SCOPED_TRACE(name);
    const TRunResult add = Vazarc({"a", name, "src"});
    EXPECT_EQ(add.ExitCode, 7);
    EXPECT_NE(add.Err.find("cannot write"), std::string::npos) << add.Err;
    EXPECT_FALSE(Exists(name));
  }
}

// A tar going into gzip is compressed in parts on all cores at once, written as gzip members
// one after another: gzip, GNU tar and the 7z command take the file whole, and it is one
// archive of the tar to vazarc too.
TEST_F(TVazarcTest, AGzipWrittenInPartsIsReadWholeByEveryone) {
  MakeSampleTree("src");
  WriteText("src/noise.bin", SampleBytes(5u << 20, 8, false));
  WriteText("src/text.txt", SampleBytes(4u << 20, 9, true));
  ASSERT_EQ(Vazarc({"a", "-bsp0", "out.tar.gz", "src"}).ExitCode, 0);
  EXPECT_EQ(RunProgram({"gzip", "-t", "out.tar.gz"}, Dir).ExitCode, 0);
  EXPECT_EQ(SevenZip({"t", "out.tar.gz"}).ExitCode, 0);
  const TRunResult gnu = RunProgram({"tar", "-tzf", "out.tar.gz"}, Dir);
  ASSERT_EQ(gnu.ExitCode, 0) << gnu.Err;
  const TRunResult seven = RunProgram({"sh", "-c", "7z x -so out.tar.gz | tar -tf -"}, Dir);
  ASSERT_EQ(seven.ExitCode, 0) << seven.Err;
  EXPECT_EQ(seven.Out, gnu.Out);
  EXPECT_NE(gnu.Out.find("src/text.txt"), std::string::npos);
  const TRunResult own = Vazarc({"t", "out.tar.gz"});
  EXPECT_EQ(own.ExitCode, 0) << own.Err;
  fs::create_directory(Path("back"));
  ASSERT_EQ(Vazarc({"x", "-bsp0", "-oback", "out.tar.gz"}).ExitCode, 0);
  EXPECT_EQ(FilesOf("back/src"), FilesOf("src"));
}

// -mx reaches the library's xz writer: the levels give other archives, all of them whole.
TEST_F(TVazarcTest, TheXzWriterTakesALevel) {
  MakeSampleTree("src");
  WriteText("src/text.txt", SampleBytes(3u << 20, 5, true));
  std::set<std::string> archives;
  for (const char* level : {"-mx=1", "-mx=9"}) {
    SCOPED_TRACE(level);
    const std::string name = std::string("out") + level + ".tar.xz";
    const TRunResult add = Vazarc({"a", "-bsp0", level, name, "src"});
    ASSERT_EQ(add.ExitCode, 0) << add.Err;
    EXPECT_EQ(RunProgram({"tar", "-tJf", name}, Dir).ExitCode, 0);
    archives.insert(ReadFile(Path(name)));
  }
  EXPECT_EQ(archives.size(), 2u);
}

// Killed outright while it writes, the run leaves either no archive or a complete one under
// the archive's name, and nothing else: no tar, and no part of the new archive (it has no name
// until it is complete).
TEST_F(TVazarcTest, AKilledCompressedTarLeavesNoPartialArchive) {
  WriteText("big/noise.bin", SampleBytes(24u << 20, 7, false));
  int killed = 0;
  for (int point = 0; point < 8; ++point) {
    SCOPED_TRACE("kill point " + std::to_string(point));
    const int pid = StartProgram({VazarcPath(), "a", "-mx=1", "out.tar.gz", "big"}, Dir);
    const int64_t threshold = (int64_t{3} << 20) * point;
    for (int i = 0; i < 20000; ++i) {
      if (WrittenFileSize(pid, Dir) >= threshold) break;
      if (Exists("out.tar.gz")) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, SIGKILL);
    killed += WaitProgram(pid) == 128 + SIGKILL;
    if (Exists("out.tar.gz")) {
      EXPECT_EQ(RunProgram({"tar", "-tzf", "out.tar.gz"}, Dir).ExitCode, 0);
      fs::remove(Path("out.tar.gz"));
    }
    for (const auto& entry : fs::directory_iterator(Dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name, "big");
      if (name != "big") fs::remove(entry.path());
    }
  }
  EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace vaz::test
