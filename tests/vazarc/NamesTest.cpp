// Names and wild cards: each command line runs through vazarc and the 7z command on the same
// archive (or, for a, the same folder), and both must leave the same items or files and end
// with the same exit code. Where vazarc warns on purpose (a name that matches nothing), the
// row says so.

#include <sys/stat.h>

#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

constexpr int kAsSevenZip = -1;

struct TNamesRow {
  // {A}: the archive, {O}: an output folder of its own, {D}: the test folder (ending in '/').
  std::vector<std::string> Args;
  int VazarcExit = kAsSevenZip;
};

// The 7z command ends 0 when a name of l, t, x or d, or a mask of a, takes nothing; vazarc
// warns and ends 1, so that a script notices the file it named is not there.
constexpr int kWarnsNothingMatched = 1;

const TNamesRow kRows[] = {
    {{"l", "{A}"}},
    {{"l", "{A}", "*.txt"}},
    {{"l", "-r", "{A}", "*.txt"}},
    {{"l", "{A}", "src/docs"}},
    {{"l", "{A}", "src/docs/"}},
    {{"l", "-r", "{A}", "docs"}},
    {{"l", "{A}", "src/*.txt"}},
    {{"l", "-r", "{A}", "src/*.txt"}},
    {{"l", "{A}", "*/docs"}},
    {{"l", "{A}", "s?c/d*"}},
    {{"l", "{A}", "sp ace/ünï.txt"}},
    {{"l", "{A}", "sp ace/?n?.txt"}},
    {{"l", "{A}", "-x!*.txt"}},
    {{"l", "-r", "{A}", "-x!*.txt"}},
    {{"l", "{A}", "-xr!docs"}},
    {{"l", "{A}", "-xr!*.bin", "src"}},
    {{"l", "{A}", "-ir!*.bin"}},
    {{"l", "{A}", "@{D}list"}},
    {{"l", "{A}", "-x@{D}list"}},
    {{"l", "{A}", "--", "-dash.txt"}},
    {{"l", "{A}", "TOP.txt"}, kWarnsNothingMatched},  // letter case counts
    {{"l", "{A}", "nomatch"}, kWarnsNothingMatched},
    {{"l", "{A}", "top.txt", "nomatch*"}, kWarnsNothingMatched},
    {{"t", "{A}", "src"}},
    {{"t", "{A}", "nomatch"}, kWarnsNothingMatched},
    {{"x", "-o{O}", "{A}", "src/docs/guide.txt"}},
    {{"x", "-o{O}", "{A}", "sp ace"}},
    {{"x", "-o{O}", "-r", "{A}", "*.txt", "-x!top.txt"}},
    {{"x", "-o{O}", "{A}", "@{D}list"}},
    {{"x", "-o{O}", "{A}", "nomatch"}, kWarnsNothingMatched},
    {{"d", "{A}", "*.txt"}},
    {{"d", "-r", "{A}", "*.txt"}},
    {{"d", "{A}", "sp ace/ünï.txt"}},
    {{"d", "{A}", "src", "-x!src/docs/guide.txt"}},
    {{"d", "{A}", "nomatch"}, kWarnsNothingMatched},
    {{"d", "{A}", "case"}},  // Case/, the same name in other letters, stays
    {{"rn", "{A}", "src/docs", "src/papers", "top.txt", "sp ace/nëw top.txt"}},
    {{"rn", "{A}", "src/*", "z"}},
    {{"rn", "{A}", "nomatch", "z"}, kWarnsNothingMatched},
    {{"a", "{A}", "*.txt"}},
    {{"a", "-r", "{A}", "*.txt"}},
    {{"a", "-r", "{A}", "docs"}},
    {{"a", "{A}", "src/*"}},
    {{"a", "{A}", "src", "-x!src/docs"}},
    {{"a", "-r", "{A}", ".", "-xr!*.bin"}},
    {{"a", "{A}", "sp ace"}},
    {{"a", "{A}", "@{D}list"}},
    {{"a", "{A}", "{D}tree/src/*.txt"}},
    {{"a", "{A}", "top.txt", "nomatch*"}, kWarnsNothingMatched},
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

class Names : public TVazarcTest, public ::testing::WithParamInterface<std::tuple<TNamesRow, const char*>> {
 protected:
  void SetUp() override {
    TVazarcTest::SetUp();
    WriteText("tree/top.txt", "top\n");
    WriteText("tree/TOP.TXT", "TOP\n");
    WriteText("tree/case/two", "2\n");
    WriteText("tree/Case/one", "1\n");
    WriteText("tree/-dash.txt", "dash\n");
    WriteText("tree/d.txt/in", "a folder named like a file\n");
    WriteText("tree/sp ace/ünï.txt", "unicode\n");
    WriteText("tree/src/readme.txt", SampleBytes(3000, 1, true));
    WriteText("tree/src/docs/guide.txt", SampleBytes(5000, 2, true));
    WriteText("tree/src/docs/deep/noise.bin", SampleBytes(7000, 3, false));
    WriteText("tree/x/src/docs/f.txt", "nested\n");
    fs::create_directories(Path("tree/src/hollow"));
    chmod(Path("tree/src/readme.txt").c_str(), 0751);
    WriteText("list", "src/docs\n  sp ace/ünï.txt \r\n\n");
  }

  std::string Format() const { return std::get<1>(GetParam()); }

  TRunResult Run(const std::string& program, const std::string& archive, const std::string& out,
                 const std::string& cwd) const {
    std::vector<std::string> argv{program};
    for (const std::string& arg : std::get<0>(GetParam()).Args)
      argv.push_back(Replaced(Replaced(Replaced(arg, "{A}", archive), "{O}", out), "{D}", Dir));
    return RunProgram(argv, cwd);
  }

  std::vector<std::string> Items(const std::string& archive) const {
    return SltPaths(SevenZip({"l", "-slt", archive}).Out);
  }

};

TEST_P(Names, SelectTheItemsTheSevenZipCommandSelects) {
  const TNamesRow& row = std::get<0>(GetParam());
  const std::string command = row.Args.front();
  const std::string reference = "ref." + Format(), ours = "ours." + Format();
  const std::string tree = Dir + "tree";
  if (command != "a") {
    ASSERT_EQ(RunProgram({"7z", "a", "../" + reference, "."}, tree).ExitCode, 0);
    fs::copy_file(Path(reference), Path(ours));
  }
  const std::string cwd = command == "a" ? tree : Dir;
  const std::string prefix = command == "a" ? "../" : "";
  const TRunResult seven = Run("7z", prefix + reference, Dir + "out7", cwd);
  const TRunResult vazarc = Run(VazarcPath(), prefix + ours, Dir + "outv", cwd);
  const int expected = row.VazarcExit == kAsSevenZip ? seven.ExitCode : row.VazarcExit;
  EXPECT_EQ(vazarc.ExitCode, expected) << vazarc.Err << "\n7z ended " << seven.ExitCode;

  if (command == "l") {
    EXPECT_EQ(SltPaths(vazarc.Out), SltPaths(seven.Out));
  }
  if (command == "x") {
    EXPECT_EQ(FilesOf("outv"), FilesOf("out7"));
  }
  if (command == "d" || command == "a" || command == "rn") {
    EXPECT_EQ(Items(ours), Items(reference));
    EXPECT_EQ(SevenZip({"t", ours}).ExitCode, 0);
  }
  if (row.VazarcExit == kWarnsNothingMatched) {
    EXPECT_NE(vazarc.Err.find(" matches "), std::string::npos) << vazarc.Err;
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, Names, ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Values("zip", "7z")),
                         [](const auto& info) {
                           std::string name = std::to_string(info.index) + "_" + std::get<1>(info.param);
                           return name;
                         });

}  // namespace
}  // namespace vaz::test
