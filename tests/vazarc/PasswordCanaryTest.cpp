// A password made up for this run goes through every vazarc command that takes one (create,
// add to, delete from, test, list and extract an encrypted archive), from a password file and
// from the terminal, and through the runs that fail (wrong password, missing input, missing or
// damaged archive). It must show in no output, in no file but the password file, not in the
// clear in the archive, and not in the command line or environment of the running program.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "PasswordCanary.h"
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

struct TFormatCase {
  const char* Name;
  const char* Archive;
  std::vector<std::string> Settings;
};

const TFormatCase kFormats[] = {
    {"SevenZipAes", "s.7z", {}},
    {"SevenZipEncryptedNames", "h.7z", {"-mhe=on"}},
    {"ZipAes256", "z.zip", {"-mem=AES256"}},
};

class PasswordCanary : public TVazarcTest {
 protected:
  void SetUp() override {
    TVazarcTest::SetUp();
    WriteText("pw", Right.Text() + "\n");
    WriteText("wrong", Wrong.Text() + "\n");
    MakeSampleTree("src");
    WriteText("more.txt", SampleBytes(5000, 9, true));
  }

  // Runs vazarc and checks that neither password shows in what it printed.
  TRunResult Run(const std::vector<std::string>& args) {
    TRunResult r = Vazarc(args);
    ExpectClean(r.Out + r.Err, args);
    return r;
  }
  void ExpectClean(const std::string& text, const std::vector<std::string>& args) const {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_FALSE(Right.FoundIn(text)) << "the password shows in the output of: " << shown;
    EXPECT_FALSE(Wrong.FoundIn(text)) << "the wrong password shows in the output of: " << shown;
  }
  // Only the two password files may hold a password; archives hold it encrypted at most.
  void ExpectNoFileHoldsAPassword() const {
    EXPECT_EQ(FilesHolding(Dir, {&Right, &Wrong}, {"pw", "wrong"}), std::vector<std::string>{});
  }

  TCanary Right{"right"};
  TCanary Wrong{"wrong"};
};

class PasswordCanaryFormats : public PasswordCanary, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(PasswordCanaryFormats, EveryRunWithAPasswordFileLeavesNoTrace) {
  const TFormatCase& c = GetParam();
  const std::string arc = c.Archive;
  std::vector<std::string> create{"a", "--password-file", "pw"};
  create.insert(create.end(), c.Settings.begin(), c.Settings.end());
  create.insert(create.end(), {arc, "src"});
  ASSERT_EQ(Run(create).ExitCode, 0);
  ASSERT_EQ(Run({"a", "--password-file", "pw", arc, "more.txt"}).ExitCode, 0);
  ASSERT_EQ(Run({"d", "--password-file", "pw", arc, "src/readme.txt"}).ExitCode, 0);
  EXPECT_EQ(Run({"t", "--password-file", "pw", arc}).ExitCode, 0);
  EXPECT_EQ(Run({"l", "-slt", "--password-file", "pw", arc}).ExitCode, 0);
  ASSERT_EQ(Run({"x", "--password-file", "pw", "-oout", arc}).ExitCode, 0);
  EXPECT_TRUE(ReadText("out/more.txt") == ReadText("more.txt"));
  EXPECT_FALSE(Exists("out/src/readme.txt"));
  // The archive really is encrypted with this password, as the outside reader sees it.
  EXPECT_EQ(SevenZip({"t", "-p" + Right.Text(), arc}).ExitCode, 0);
  EXPECT_NE(SevenZip({"t", "-p" + Wrong.Text(), arc}).ExitCode, 0);

  // Runs that fail print their errors, and the errors never carry a password.
  const std::string damaged = "damaged-" + arc;
  std::string bytes = ReadText(arc);
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
  WriteText(damaged, bytes);
  // With names in the clear these may well succeed: listing needs no password, and an item
  // added under another password, or deleted without decoding anything, is the user's choice.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"l", "--password-file", "wrong", arc},
           {"a", "--password-file", "wrong", "copy-" + arc, "more.txt"},
           {"d", "--password-file", "wrong", "copy-" + arc, "more.txt"}}) {
    if (args[0] == "a") WriteText("copy-" + arc, ReadText(arc));
    Run(args);
  }
  const std::vector<std::vector<std::string>> failing = {
      {"t", "--password-file", "wrong", arc},
      {"x", "--password-file", "wrong", "-owrong-out", arc},
      {"a", "--password-file", "pw", arc, "missing.txt"},
      {"t", "--password-file", "pw", damaged},
      {"x", "--password-file", "pw", "-odamaged-out", damaged},
      {"t", "--password-file", "pw", "absent.7z"},
      {"t", "--password-file", "missing-pw", arc},
  };
  for (const std::vector<std::string>& args : failing) EXPECT_NE(Run(args).ExitCode, 0) << args[0] << " " << args[2];
  // The failures left the archive as it was.
  EXPECT_EQ(SevenZip({"t", "-p" + Right.Text(), arc}).ExitCode, 0);
  ExpectNoFileHoldsAPassword();
}

INSTANTIATE_TEST_SUITE_P(Formats, PasswordCanaryFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.Name); });

// 7z-style passwords on the command line are refused, and the refusal does not repeat them:
// an "unknown switch" message naming the argument would.
TEST_F(PasswordCanary, PasswordsOnTheCommandLineAreRefusedWithoutRepeatingThem) {
  ASSERT_EQ(Run({"a", "--password-file", "pw", "keep.7z", "more.txt"}).ExitCode, 0);
  const std::string before = ReadText("keep.7z");
  const std::string p = Right.Text();
  const std::vector<std::string> forms = {"-p" + p, "-P" + p, "--password=" + p, "--passwd=" + p, "--pw=" + p, "--other=" + p};
  for (const std::string& form : forms) {
    for (const char* command : {"a", "x", "t", "l", "d"}) {
      std::vector<std::string> args{command, form, "keep.7z"};
      if (std::string(command) == "a" || std::string(command) == "d") args.push_back("more.txt");
      TRunResult r = Run(args);
      EXPECT_NE(r.ExitCode, 0) << command << " " << form;
    }
  }
  EXPECT_TRUE(ReadText("keep.7z") == before);
  ExpectNoFileHoldsAPassword();
}

// Encrypted names are a secret too: writing the archive anew (adding, deleting) keeps them
// encrypted unless -mhe=off asks otherwise.
TEST_F(PasswordCanary, EncryptedNamesStayEncryptedWhenTheArchiveIsWrittenAnew) {
  ASSERT_EQ(Run({"a", "--password-file", "pw", "-mhe=on", "n.7z", "src"}).ExitCode, 0);
  const std::vector<std::vector<std::string>> steps = {
      {"a", "--password-file", "pw", "n.7z", "more.txt"},
      {"d", "--password-file", "pw", "n.7z", "src/readme.txt"},
  };
  for (const std::vector<std::string>& step : steps) {
    ASSERT_EQ(Run(step).ExitCode, 0) << step[0];
    TRunResult peek = SevenZip({"l", "n.7z"});  // no password; standard input is empty
    EXPECT_NE(peek.ExitCode, 0) << step[0];
    EXPECT_EQ(peek.Out.find("guide.txt"), std::string::npos) << step[0] << ": names in the clear\n" << peek.Out;
    EXPECT_EQ(SevenZip({"t", "-p" + Right.Text(), "n.7z"}).ExitCode, 0) << step[0];
  }
  ASSERT_EQ(Run({"a", "--password-file", "pw", "-mhe=off", "n.7z", "more.txt"}).ExitCode, 0);
  EXPECT_NE(SevenZip({"l", "n.7z"}).Out.find("guide.txt"), std::string::npos);
}

// vazarc on a pseudo-terminal of its own, as its controlling terminal and standard input and
// output; each answer is typed when a password prompt appears.
struct TTerminalRun {
  int ExitCode = -1;
  std::string Screen;     // everything the program wrote to the terminal
  std::string Snapshots;  // its /proc command line and environment, taken at the second prompt
};

std::string ProcFile(pid_t pid, const char* name) {
  return FileBytes("/proc/" + std::to_string(pid) + "/" + name);
}

TTerminalRun RunOnTerminal(const std::vector<std::string>& argv, const std::string& cwd,
                           const std::vector<std::string>& answers) {
  TTerminalRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  const std::string slaveName = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);  // the session's first terminal: its controlling one
    if (slave < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  size_t answered = 0;
  for (;;) {
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO once the program has closed the terminal
    run.Screen.append(buf, static_cast<size_t>(n));
    size_t prompts = 0;
    for (size_t at = run.Screen.find("password ("); at != std::string::npos; at = run.Screen.find("password (", at + 1))
      ++prompts;
    // A prompt beyond the answers would wait for ever: hang up on it instead.
    if (prompts > answers.size()) break;
    while (answered < prompts) {
      // At the second prompt the program holds the first answer.
      if (answered == 1) run.Snapshots = ProcFile(pid, "cmdline") + ProcFile(pid, "environ");
      const std::string line = answers[answered++] + "\n";
      if (write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
  }
  close(master);
  run.ExitCode = WaitProgram(pid);
  return run;
}

TEST_F(PasswordCanary, PasswordsTypedAtThePromptLeaveNoTrace) {
  const std::string vazarc = VazarcPath();
  TTerminalRun create = RunOnTerminal({vazarc, "a", "-p", "-bsp0", "-mhe=on", "t.7z", "src"}, Dir, {Right.Text(), Right.Text()});
  ASSERT_EQ(create.ExitCode, 0) << create.Screen;
  EXPECT_NE(create.Screen.find("Verify password"), std::string::npos) << create.Screen;
  ASSERT_FALSE(create.Snapshots.empty());
  EXPECT_FALSE(Right.FoundIn(create.Snapshots)) << "the password is in the command line or environment";
  ExpectClean(create.Screen, {"a -p"});
  EXPECT_EQ(SevenZip({"t", "-p" + Right.Text(), "t.7z"}).ExitCode, 0);

  // Asked for while the encrypted names are read, and again when two answers differ.
  TTerminalRun list = RunOnTerminal({vazarc, "l", "t.7z"}, Dir, {Right.Text()});
  EXPECT_EQ(list.ExitCode, 0) << list.Screen;
  EXPECT_NE(list.Screen.find("src/docs/guide.txt"), std::string::npos) << list.Screen;
  ExpectClean(list.Screen, {"l"});
  TTerminalRun wrongList = RunOnTerminal({vazarc, "x", "-oout", "t.7z"}, Dir, {Wrong.Text()});
  EXPECT_NE(wrongList.ExitCode, 0) << wrongList.Screen;
  ExpectClean(wrongList.Screen, {"x", "(wrong password)"});
  TTerminalRun differ = RunOnTerminal({vazarc, "a", "-p", "-bsp0", "u.7z", "src"}, Dir, {Right.Text(), Wrong.Text()});
  EXPECT_NE(differ.ExitCode, 0);
  EXPECT_NE(differ.Screen.find("differ"), std::string::npos) << differ.Screen;
  ExpectClean(differ.Screen, {"a -p (answers differ)"});
  EXPECT_FALSE(Exists("u.7z"));

  // An archive with open names asks only when an encrypted item is extracted.
  ASSERT_EQ(Run({"a", "--password-file", "pw", "open.zip", "more.txt"}).ExitCode, 0);
  TTerminalRun extract = RunOnTerminal({vazarc, "x", "-bsp0", "-oout", "open.zip"}, Dir, {Right.Text()});
  EXPECT_EQ(extract.ExitCode, 0) << extract.Screen;
  EXPECT_TRUE(ReadText("out/more.txt") == ReadText("more.txt"));
  ExpectClean(extract.Screen, {"x"});
  ExpectNoFileHoldsAPassword();
}

}  // namespace
}  // namespace vaz::test
