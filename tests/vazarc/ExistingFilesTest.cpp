// What x and e do with files already in the way: each -ao rule, and e with two items of one
// name, run through vazarc and the 7z command into folders that hold the same old files;
// both must leave the same files (names, contents, modes) and end with the same code. The
// question asked without a rule is answered on a pseudo-terminal, as a user answers it.
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

struct TRuleRow {
  std::vector<std::string> Args;  // {O}: the output folder, {A}: the archive
};

const TRuleRow kRuleRows[] = {
    {{"x", "-o{O}", "-aoa", "{A}"}},
    {{"x", "-o{O}", "-y", "{A}"}},
    {{"x", "-o{O}", "-aos", "{A}"}},
    {{"x", "-o{O}", "-aou", "{A}"}},
    {{"x", "-o{O}", "-aot", "{A}"}},
    {{"x", "-o{O}", "-aou", "{A}", "top.txt"}},
    {{"e", "-o{O}", "-aoa", "{A}"}},
    {{"e", "-o{O}", "-aos", "{A}"}},
    {{"e", "-o{O}", "-aou", "{A}"}},
    {{"e", "-o{O}", "-aot", "{A}"}},
    {{"e", "-o{O}", "-aou", "{A}", "b/same.txt", "sp ace/*"}},
    {{"e", "-o{O}", "-aoa", "-r", "{A}", "*.txt"}},
};

class ExistingFiles : public TVazarcTest, public ::testing::WithParamInterface<TRuleRow> {
 protected:
  void SetUp() override {
    TVazarcTest::SetUp();
    WriteText("tree/top.txt", "top\n");
    WriteText("tree/noext", "no extension\n");
    WriteText("tree/a/same.txt", "a's\n");
    WriteText("tree/b/same.txt", "b's\n");
    WriteText("tree/sp ace/ünï.txt", "unicode\n");
    chmod(Path("tree/top.txt").c_str(), 0750);
    ASSERT_EQ(RunProgram({"7z", "a", "../arc.zip", "."}, Dir + "tree").ExitCode, 0);
  }

  // The same old files in both output folders: at the item's place and at its flat place.
  void PlaceOldFiles(const std::string& out) const {
    for (const char* name : {"top.txt", "noext", "a/same.txt", "same.txt", "ünï.txt"})
      WriteText(out + "/" + name, std::string("old ") + name + "\n");
    WriteText(out + "/top_1.txt", "taken already\n");
  }

  TRunResult Run(const std::string& program, const std::string& out) const {
    std::vector<std::string> argv{program};
    for (std::string arg : GetParam().Args) {
      if (arg == "{A}") arg = "arc.zip";
      if (size_t at = arg.find("{O}"); at != std::string::npos) arg.replace(at, 3, out);
      argv.push_back(arg);
    }
    return RunProgram(argv, Dir);
  }

};

TEST_P(ExistingFiles, MeetTheOldFilesAsTheSevenZipCommandDoes) {
  PlaceOldFiles("out7");
  PlaceOldFiles("outv");
  const TRunResult seven = Run("7z", "out7");
  const TRunResult vazarc = Run(VazarcPath(), "outv");
  EXPECT_EQ(vazarc.ExitCode, seven.ExitCode) << vazarc.Err;
  EXPECT_EQ(FilesOf("outv"), FilesOf("out7"));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ExistingFiles, ::testing::ValuesIn(kRuleRows));

TEST_F(ExistingFiles, WithoutARuleAndWithoutATerminalTheOldFileStaysWithAWarning) {
  PlaceOldFiles("out");
  const TRunResult r = Vazarc({"x", "-oout", "arc.zip"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("top.txt"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadText("out/top.txt"), "old top.txt\n");
  EXPECT_EQ(ReadText("out/b/same.txt"), "b's\n");
}

// Runs vazarc on a pseudo-terminal and gives each answer after the question that asks for it;
// returns the exit code and everything the terminal showed.
TRunResult RunOnTerminal(const std::vector<std::string>& args, const std::string& cwd,
                         const std::vector<std::string>& answers) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<std::string> argv{VazarcPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  TRunResult result;
  size_t answered = 0, asked = 0;
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 20000) <= 0) break;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    result.Out.append(buf, static_cast<size_t>(n));
    for (size_t at = result.Out.find("(Q)uit?", asked); at != std::string::npos;
         at = result.Out.find("(Q)uit?", asked)) {
      asked = at + 1;
      const std::string answer = (answered < answers.size() ? answers[answered++] : "q") + "\n";
      if (write(master, answer.data(), answer.size()) < 0) break;
    }
  }
  close(master);
  result.ExitCode = WaitProgram(pid);
  result.Err = std::to_string(answered);
  return result;
}

TEST_F(ExistingFiles, OnATerminalTheUserIsAskedForEachFileUntilAnAnswerForAll) {
  PlaceOldFiles("out");
  // a/same.txt: no; noext: yes; top.txt: auto rename, for it and every later one.
  const TRunResult r = RunOnTerminal({"x", "-oout", "arc.zip"}, Dir, {"n", "y", "u"});
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_EQ(r.Err, "3") << r.Out;
  EXPECT_NE(r.Out.find("Would you like to replace the existing file"), std::string::npos) << r.Out;
  EXPECT_EQ(ReadText("out/a/same.txt"), "old a/same.txt\n");
  EXPECT_EQ(ReadText("out/noext"), "no extension\n");
  EXPECT_EQ(ReadText("out/top.txt"), "old top.txt\n");
  EXPECT_EQ(ReadText("out/top_2.txt"), "top\n");
  EXPECT_EQ(ReadText("out/b/same.txt"), "b's\n");
  EXPECT_EQ(ReadText("out/sp ace/ünï.txt"), "unicode\n");
}

TEST_F(ExistingFiles, QuitOnTheTerminalStopsAndLeavesTheOldFiles) {
  PlaceOldFiles("out");
  const TRunResult r = RunOnTerminal({"e", "-oout", "arc.zip"}, Dir, {"q"});
  EXPECT_EQ(r.ExitCode, 255) << r.Out;
  EXPECT_EQ(ReadText("out/same.txt"), "old same.txt\n");
  EXPECT_EQ(ReadText("out/top.txt"), "old top.txt\n");
}

// The terminal is where the user answers, never an archive's data: -si and -so refuse it
// rather than wait for typing or fill it with binary.
TEST_F(ExistingFiles, ATerminalIsNeitherTheArchiveOfSiNorTheTargetOfSo) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"x", "-si", "-ttar", "-oout"},
                                               {"a", "-sidata.txt", "new.7z"},
                                               {"a", "-so", "-tzip", "new.zip", "arc.zip"}}) {
    const TRunResult r = RunOnTerminal(args, Dir, {});
    EXPECT_EQ(r.ExitCode, 7) << r.Out;
    EXPECT_NE(r.Out.find("is a terminal"), std::string::npos) << r.Out;
    EXPECT_FALSE(Exists("out"));
    EXPECT_FALSE(Exists("new.7z"));
  }
}

}  // namespace
}  // namespace vaz::test
