// vazarc l, t and x of a compressed tar made by GNU tar (and zstd) work on the tar's items,
// decoded as they are read, with no tar on disk; -tTYPE of the outer format keeps the one
// stream, as the 7z command shows it.
#include <algorithm>
#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

struct TReadCase {
  const char* Archive;
  const char* Make;  // run in the test folder, with the tree in src/
  const char* OuterType;
};

const TReadCase kRead[] = {
    {"t.tar.gz", "tar -czf t.tar.gz src", "gzip"},
    {"t.tgz", "tar -czf t.tgz src", "gzip"},
    {"t.tar.xz", "tar -cJf t.tar.xz src", "xz"},
    {"t.txz", "tar -cJf t.txz src", "xz"},
    {"t.tar.bz2", "tar -cjf t.tar.bz2 src", "bzip2"},
    {"t.tar.zst", "tar -cf - src | zstd -q -o t.tar.zst", "zstd"},
    {"t.tar.lzma", "tar -cf - src | lzma -c > t.tar.lzma", "lzma"},
};

class CompressedTarReading : public TVazarcTest, public ::testing::WithParamInterface<TReadCase> {};

TEST_P(CompressedTarReading, ListTestAndExtractWorkOnTheTarsItems) {
  MakeSampleTree("src");
  WriteText("src/noise.bin", SampleBytes(5u << 20, 9, false));  // more than the pipe holds
  const std::string archive = GetParam().Archive;
  const TRunResult made = RunProgram({"sh", "-c", GetParam().Make}, Dir);
  ASSERT_EQ(made.ExitCode, 0) << made.Err;

  std::vector<std::string> expected;
  for (std::string name : TreeOf(Path("src"))) {
    if (name.back() == '/') name.pop_back();
    expected.push_back("src/" + name);
  }
  expected.push_back("src");
  std::sort(expected.begin(), expected.end());
  const TRunResult listed = Vazarc({"l", "-slt", archive});
  ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
  EXPECT_EQ(SltPaths(listed.Out), expected);

  const TRunResult tested = Vazarc({"t", "-bsp0", archive});
  EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;

  const TRunResult extracted = Vazarc({"x", "-bsp0", "-oout", archive});
  ASSERT_EQ(extracted.ExitCode, 0) << extracted.Out << extracted.Err;
  ASSERT_EQ(TreeOf(Path("out/src")), TreeOf(Path("src")));
  for (const std::string& name : TreeOf(Path("src"))) {
    if (name.back() == '/') continue;
    EXPECT_TRUE(ReadFile(Path("out/src/" + name)) == ReadFile(Path("src/" + name))) << name;
  }
  // Nothing beside the archive, the tree and the extraction: the tar never lay on disk.
  for (const auto& entry : fs::directory_iterator(Dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == archive || name == "src" || name == "out") << name;
  }

  const TRunResult oneStream = Vazarc({"l", "-slt", std::string("-t") + GetParam().OuterType, archive});
  ASSERT_EQ(oneStream.ExitCode, 0) << oneStream.Err;
  EXPECT_EQ(SltPaths(oneStream.Out).size(), 1u) << oneStream.Out;
}

TEST_P(CompressedTarReading, ACutArchiveFailsWithoutHanging) {
  MakeSampleTree("src");
  WriteText("src/noise.bin", SampleBytes(5u << 20, 9, false));
  const std::string archive = GetParam().Archive;
  ASSERT_EQ(RunProgram({"sh", "-c", GetParam().Make}, Dir).ExitCode, 0);
  fs::resize_file(Path(archive), fs::file_size(Path(archive)) / 2);
  // The decoder fails on the producer's thread while the tar reader waits for data.
  EXPECT_EQ(Vazarc({"t", "-bsp0", archive}).ExitCode, 2);
  EXPECT_EQ(Vazarc({"x", "-bsp0", "-oout", archive}).ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedTarReading, ::testing::ValuesIn(kRead), [](const auto& info) {
  std::string name = info.param.Archive;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
});

}  // namespace
}  // namespace vaz::test
