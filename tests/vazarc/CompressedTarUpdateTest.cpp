// vazarc a, u and d on a compressed tar that GNU tar made rewrite it as the tar it holds: the
// old tar is decoded as it is read, the new one compressed as it is written, and the result
// replaces the old file whole. GNU tar and the 7z command read the result; the entries kept
// are the old ones unchanged; no tar or temporary is left; what cannot be rewritten is left
// as it was, with the reason.
#include <algorithm>
#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

struct TUpdateCase {
  const char* Archive;
  const char* TarFlag;  // GNU tar's switch for the outer format
};

const TUpdateCase kUpdated[] = {
    {"old.tar.gz", "-z"}, {"old.tgz", "-z"}, {"old.tar.bz2", "-j"}, {"old.tar.xz", "-J"},
};

class CompressedTarUpdate : public TVazarcTest, public ::testing::WithParamInterface<TUpdateCase> {
 protected:
  // `tar tv` of the archive, one line per entry, sorted.
  std::vector<std::string> Entries(const std::string& archive) const {
    const TRunResult list = RunProgram({"tar", GetParam().TarFlag, "-tvf", archive}, Dir);
    EXPECT_EQ(list.ExitCode, 0) << list.Err;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = list.Out.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(list.Out.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // Only the archive and the trees lie in the folder: no tar, no temporary.
  void ExpectNothingBeside(const std::string& archive) const {
    for (const auto& entry : fs::directory_iterator(Dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == archive || name == "src" || name == "more" || name == "back") << name;
    }
  }
};

TEST_P(CompressedTarUpdate, AddUpdateAndDeleteRewriteTheTar) {
  const std::string archive = GetParam().Archive;
  MakeSampleTree("src");
  WriteText("src/noise.bin", SampleBytes(6u << 20, 3, false));  // more than the pipe holds
  ASSERT_EQ(RunProgram({"tar", GetParam().TarFlag, "-cf", archive, "src"}, Dir).ExitCode, 0);
  const std::vector<std::string> made = Entries(archive);

  WriteText("more/new.txt", "new\n");
  TRunResult run = Vazarc({"a", "-bsp0", archive, "more"});
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  std::vector<std::string> added = Entries(archive);
  // The old entries are kept as GNU tar wrote them (owners, modes, times), the new ones added.
  for (const std::string& line : made) EXPECT_NE(std::find(added.begin(), added.end(), line), added.end()) << line;
  EXPECT_EQ(added.size(), made.size() + 2);
  EXPECT_EQ(SevenZip({"t", archive}).ExitCode, 0);
  ExpectNothingBeside(archive);

  // u adds what is newer only: nothing has changed, so the tar keeps its entries.
  run = Vazarc({"u", "-bsp0", archive, "src/noise.bin"});
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(Entries(archive), added);

  run = Vazarc({"d", "-bsp0", archive, "src/noise.bin", "more"});
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(Entries(archive).size(), made.size() - 1);
  fs::remove_all(Path("src/noise.bin"));
  fs::create_directory(Path("back"));
  ASSERT_EQ(RunProgram({"tar", GetParam().TarFlag, "-xf", "../" + archive}, Path("back")).ExitCode, 0);
  EXPECT_EQ(FilesOf("back/src"), FilesOf("src"));
  ExpectNothingBeside(archive);
}

// Cut short, the archive is not rewritten: what could not be read would be lost.
TEST_P(CompressedTarUpdate, ADamagedOneIsLeftAsItWas) {
  const std::string archive = GetParam().Archive;
  WriteText("src/noise.bin", SampleBytes(1u << 20, 4, false));
  ASSERT_EQ(RunProgram({"tar", GetParam().TarFlag, "-cf", archive, "src"}, Dir).ExitCode, 0);
  const std::string whole = ReadFile(Path(archive));
  WriteText(archive, whole.substr(0, whole.size() / 2));
  WriteText("more/new.txt", "new\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a", archive, "more"}, std::vector<std::string>{"d", archive, "src/noise.bin"}}) {
    const TRunResult run = Vazarc(args);
    EXPECT_EQ(run.ExitCode, 2) << args[0];
    // The decoder's own words (unexpected end, data error), with the file's name.
    EXPECT_NE(run.Err.find(archive + ": "), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("Catastrophic"), std::string::npos) << run.Err;
    EXPECT_TRUE(ReadFile(Path(archive)) == whole.substr(0, whole.size() / 2));
    ExpectNothingBeside(archive);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedTarUpdate, ::testing::ValuesIn(kUpdated), [](const auto& info) {
  std::string name = info.param.Archive;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
});

// An outer format the library only reads cannot be written anew: the file stays as it was.
TEST_F(TVazarcTest, ACompressedTarTheLibraryCannotWriteIsLeftAsItWas) {
  MakeSampleTree("src");
  ASSERT_EQ(RunProgram({"sh", "-c", "tar cf - src | zstd -q > old.tar.zst"}, Dir).ExitCode, 0);
  const std::string before = ReadFile(Path("old.tar.zst"));
  WriteText("new.txt", "new\n");
  const TRunResult run = Vazarc({"a", "old.tar.zst", "new.txt"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_NE(run.Err.find("cannot write the zstd format"), std::string::npos) << run.Err;
  EXPECT_TRUE(ReadFile(Path("old.tar.zst")) == before);
}

}  // namespace
}  // namespace vaz::test
