// -so and -si: the extracted data or a new archive on standard output, as the 7z command
// writes them, into a pipe (sha256sum reads it) or a file, messages staying on standard
// error; an archive or the data of a new item from standard input.
//
// The table: each line runs in a shell once with vazarc and once with the 7z command, each in
// a folder of its own with the same files, and both must print the same, leave the same files
// in out/ (names, modes, contents) and end with the same exit code. Where vazarc does more or
// other than the 7z command on purpose, the row says why and names the line the 7z command is
// run instead to give what vazarc must give.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

std::string ThroughSha256(const std::string& command, const std::string& cwd) {
  return RunProgram({"bash", "-c", "set -o pipefail; " + command + " | sha256sum"}, cwd).Out;
}

TEST_F(TVazarcTest, StandardOutputTakesTheDataAsTheSevenZipCommandWritesIt) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", "one.gz", "src/docs/guide.txt"}).ExitCode, 0);
  ASSERT_EQ(SevenZip({"a", "many.zip", "src"}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"tar", "czf", "src.tgz", "src"}, Dir).ExitCode, 0);
  const std::string vazarc = "'" + VazarcPath() + "'";
  const std::string original = ThroughSha256("cat src/docs/guide.txt", Dir);
  EXPECT_EQ(ThroughSha256(vazarc + " x -so one.gz", Dir), original);
  EXPECT_EQ(ThroughSha256(vazarc + " e -so many.zip src/docs/guide.txt", Dir), original);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"x", "-so", "many.zip"}, {"x", "-so", "-r", "many.zip", "*.txt"},
        {"x", "-so", "src.tgz"}}) {
    const TRunResult seven = SevenZip(args), ours = Vazarc(args);
    EXPECT_EQ(ours.ExitCode, seven.ExitCode) << ours.Err;
    EXPECT_TRUE(ours.Out == seven.Out) << ours.Out.size() << " bytes against " << seven.Out.size();
  }
  EXPECT_FALSE(Exists("src/docs/guide.txt.tmp"));
  const TRunResult wrong = Vazarc({"x", "-so", "-oout", "many.zip"});
  EXPECT_EQ(wrong.ExitCode, 7);
  EXPECT_FALSE(Exists("out"));
}

// Standard output or input that refuses the data, or the text of a listing, is a fatal error (2,
// as the 7z command ends on a full standard output when it writes data there), with a message that names the stream and the system's reason.
TEST_F(TVazarcTest, AStandardStreamThatRefusesSaysWhichAndWhy) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", "many.zip", "src"}).ExitCode, 0);
  const std::string vazarc = "'" + VazarcPath() + "'";
  const struct {
    const char* Line;
    const char* Named;
    int Code;
  } rows[] = {
      {" x -so many.zip > /dev/full", "standard output", ENOSPC},
      {" a -so -ttar new.tar src > /dev/full", "standard output", ENOSPC},
      {" a -so -tgzip new.gz src/docs/guide.txt > /dev/full", "standard output", ENOSPC},
      {" x -si -ttar -oout < .", "standard input", EISDIR},
      // The text of a listing or a test is lost as surely as data.
      {" l many.zip > /dev/full", "standard output", ENOSPC},
      {" t many.zip > /dev/full", "standard output", ENOSPC},
  };
  for (const auto& row : rows) {
    const TRunResult ours = RunProgram({"bash", "-c", vazarc + row.Line}, Dir);
    EXPECT_EQ(ours.ExitCode, 2) << row.Line << ": " << ours.Err;
    EXPECT_NE(ours.Err.find(row.Named), std::string::npos) << row.Line << ": " << ours.Err;
    EXPECT_NE(ours.Err.find(std::strerror(row.Code)), std::string::npos) << row.Line << ": " << ours.Err;
  }
  EXPECT_FALSE(Exists("out"));
  EXPECT_FALSE(Exists("new.tar"));
}

constexpr int kAsSevenZip = -1;

struct TPipeRow {
  // {P}: the program.
  const char* Line;
  int VazarcExit = kAsSevenZip;
  // The line the 7z command runs to give the result vazarc must give; null: Line itself.
  const char* Reference = nullptr;
  const char* Why = nullptr;
};

const TPipeRow kRows[] = {
    // a -so: a new single-stream archive, or one written in one pass, on standard output.
    {"{P} a -so -tgzip x.gz src/docs/guide.txt | gzip -dc | sha256sum"},
    {"{P} a -so -txz x.xz src/docs/guide.txt | xz -dc | sha256sum"},
    {"{P} a -so -tbzip2 x.bz2 'sp ace/ünï.txt' | bzip2 -dc | sha256sum"},
    {"{P} a -so -ttar x.tar src 'sp ace' | tar tvf - | awk '{print $1, $3, $6, $7}' | sort"},
    {"{P} a -so x.zip src > out.zip && unzip -Z1 out.zip | sort && unzip -p out.zip src/docs/guide.txt | sha256sum"},
    {"{P} a -so x.7z src > out.7z"},  // 7z goes back to write its header: both refuse
    {"{P} a -so -tgzip x.gz src/docs/guide.txt | {P} x -si -tgzip -so | sha256sum"},
    // a -si: the data of one new item from standard input.
    {"seq 1 20000 | {P} a -si n.gz && gzip -dc n.gz | sha256sum"},
    {"seq 1 20000 | {P} a -sinumbers.txt n.7z && 7z x -so n.7z numbers.txt | sha256sum && 7z l -slt n.7z | grep '^Path = n'"},
    {"cat 'sp ace/ünï.txt' | {P} a '-siünï два.txt' u.zip && unzip -Z1 u.zip"},
    {"tar cf - src | {P} a -si x.tar.xz && xz -dc x.tar.xz | tar tf - | sort"},
    {"echo more | {P} a -siadded.txt old.zip && unzip -Z1 old.zip | sort"},
    // l, t, x, e -si: an archive read from standard input in one pass.
    {"tar cf - src | {P} x -si -ttar -oout"},
    {"tar cf - src 'sp ace' | {P} x -si -ttar -oout 'sp ace/ünï.txt' src/docs"},
    {"tar cf - src | {P} x -si -ttar -oout -r '*.txt' '-x!src/readme.txt'"},
    {"tar cf - src | {P} e -si -ttar -oout"},
    {"tar cf - src | {P} t -si -ttar"},
    {"tar cf - src | {P} l -slt -si -ttar | grep '^Path = ' | sort"},
    {"{P} x -si -tgzip -so < one.gz | sha256sum"},
    {"{P} x -si -tgzip -oout < one.gz"},
    {"mkdir -p out/src && echo old > out/src/readme.txt && tar cf - src | {P} x -si -ttar -oout -aos"},
    {"mkdir -p out/src && echo old > out/src/readme.txt && tar cf - src | {P} x -si -ttar -oout -aoa"},
    {"mkdir -p out/src && echo old > out/src/readme.txt && tar cf - src | {P} x -si -ttar -oout -aou"},
    {"tar cf - src | {P} x -si -ttar -oout nomatch", 1, nullptr,
     "a name that matches nothing is a warning, as everywhere in vazarc; the 7z command ends 0"},
    // What vazarc does beyond the 7z command.
    {"tar cf - src | {P} a -si -ttar x.tar.xz && xz -dc x.tar.xz | tar tf - | sort", 0,
     "tar cf - src | {P} a -si x.tar.xz && xz -dc x.tar.xz | tar tf - | sort",
     "-ttar says that a tar comes in; it goes into the xz stream as it is (the 7z command fails)"},
    {"gzip -c src.tar | {P} x -si -ttar -oout", 0, "{P} x -si -ttar -oout < src.tar",
     "a compressed tar on standard input is decoded on the way, as tar reads it (the 7z command fails)"},
    {"gzip -c < src/docs/guide.txt | {P} x -si -tgzip -oout", 0,
     "mkdir out && gzip -c < src/docs/guide.txt | {P} x -si -tgzip -so > out/stdin",
     "a stream without a name is extracted as stdin; the 7z command names it ~, which the shell reads as "
     "the home folder"},
    {"{P} a -so x.tar.gz src | tar tzf - | sort", 0, "tar czf - src | tar tzf - | sort",
     "a .tar.gz name makes the tar and compresses it in one step, onto standard output too (the 7z "
     "command refuses the folder for gzip)"},
    {"seq 1 10 | {P} a -si -so -tgzip | gzip -dc | sha256sum", 0,
     "seq 1 10 | {P} a -si -so -tgzip x.gz | gzip -dc | sha256sum",
     "with -si and -so the archive needs no name (the 7z command asks for one)"},
    {"seq 1 20000 | {P} a -si n.zip && unzip -Z1 n.zip", 0, "seq 1 20000 | {P} a -sin n.zip && unzip -Z1 n.zip",
     "a zip gets an item named after the archive, as a 7z does; the 7z command may store a zip entry without a name"},
    {"seq 1 5 | {P} a -sin.txt n.zip && 7z x -bso0 -oout n.zip", 0, "mkdir out && seq 1 5 > out/n.txt",
     "the item gets a new file's mode; the 7z command stores the pipe's (prw-------)"},
    {"{P} x -si -oout < src.tar", 7, nullptr, "the type must be given; the 7z command fails with E_NOTIMPL"},
    {"echo hi | {P} a -si x.tar", 7, nullptr,
     "a tar stores the size before the data, so the item is refused with the reason (the 7z command: E_INVALIDARG)"},
};

class Pipes : public TVazarcTest, public ::testing::WithParamInterface<TPipeRow> {
 protected:
  // The same files for both programs.
  void Prepare(const std::string& side) {
    MakeSampleTree(side + "/src");
    WriteText(side + "/sp ace/ünï.txt", "unicode\n");
    const std::string cwd = Dir + side;
    ASSERT_EQ(RunProgram({"7z", "a", "one.gz", "src/docs/guide.txt"}, cwd).ExitCode, 0);
    ASSERT_EQ(RunProgram({"7z", "a", "old.zip", "src"}, cwd).ExitCode, 0);
    ASSERT_EQ(RunProgram({"tar", "cf", "src.tar", "src"}, cwd).ExitCode, 0);
    ASSERT_EQ(RunProgram({"bash", "-c", "tar cf - src | xz > src.tar.xz"}, cwd).ExitCode, 0);
  }

  // Each program's own messages are silenced (-bso0 after the command letter), so that standard
  // output holds only what the line makes of the data.
  TRunResult RunLine(const std::string& line, const std::string& program, const std::string& side) const {
    std::string command;
    for (size_t pos = 0;;) {
      const size_t at = line.find("{P} ", pos);
      command += line.substr(pos, at == std::string::npos ? std::string::npos : at - pos);
      if (at == std::string::npos) break;
      const size_t letter = at + 4, end = line.find(' ', letter);
      command += "'" + program + "' " + line.substr(letter, end - letter) + " -bso0";
      pos = end;
    }
    return RunProgram({"bash", "-c", "set -o pipefail; " + command}, Dir + side);
  }
};

TEST_P(Pipes, GiveWhatTheSevenZipCommandGives) {
  const TPipeRow& row = GetParam();
  Prepare("seven");
  Prepare("ours");
  const TRunResult seven = RunLine(row.Reference ? row.Reference : row.Line, "7z", "seven");
  const TRunResult ours = RunLine(row.Line, VazarcPath(), "ours");
  const int expected = row.VazarcExit == kAsSevenZip ? seven.ExitCode : row.VazarcExit;
  EXPECT_EQ(ours.ExitCode, expected) << ours.Err << "\n7z ended " << seven.ExitCode << (row.Why ? row.Why : "");
  if (row.VazarcExit == kAsSevenZip || row.Reference) {
    EXPECT_EQ(ours.Out, seven.Out) << ours.Err;
    EXPECT_EQ(FilesOf("ours/out"), FilesOf("seven/out"));
  }
  if (expected != 0) {
    EXPECT_FALSE(ours.Err.empty()) << "a failure says why";
  }
  if (ours.ExitCode == 7) {
    EXPECT_FALSE(fs::exists(Path("ours/out")));
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, Pipes, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vaz::test
