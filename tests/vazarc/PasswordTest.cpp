// Passwords come from a file or the terminal, reach the archive, and never show in output.
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

// The tests drive vazarc and check its work with the 7z command, so a mistake made alike in
// writing and reading cannot pass unseen. The fixture puts the right and the wrong password into
// files in the test folder before each test. The cases then hand the password over through
// `--password-file`, misplaced after `-p`, or typed into a pseudo-terminal. One rule joins them:
// the text of this constant is searched for in what each run printed, so it must be a string that
// no ordinary message contains.
constexpr char kPassword[] = "Canary-7q2x";

class Passwords : public TVazarcTest {
 protected:
  void SetUp() override {
    TVazarcTest::SetUp();
    // The second line proves that reading stops at the first newline: were more taken in, 7z could
    // not open the archives with kPassword alone.
    WriteText("pw", std::string(kPassword) + "\nsecond line is not part of it\n");
    WriteText("wrong", "not-it\n");
    MakeSampleTree("src");
  }
  // Both streams are searched. In the terminal tests the program's own output and any echo arrive
  // in Out, because the driver copies everything it saw there.
  void ExpectNoPasswordIn(const TRunResult& r) {
    EXPECT_EQ(r.Out.find(kPassword), std::string::npos);
    EXPECT_EQ(r.Err.find(kPassword), std::string::npos);
  }
};

struct TEncryptedCase {
  const char* Archive;
  std::vector<std::string> Settings;
  const char* SevenZipShows;  // in 7z l -slt, given the password
};

// The first zip row only shows that encryption is on, while the others look for the method's name.
// The last row encrypts the 7z header as well, so the names are hidden too.
const TEncryptedCase kEncryptedCases[] = {
    {"z.zip", {}, "Encrypted = +"},
    {"z.zip", {"-mem=AES256"}, "AES-256"},
    {"s.7z", {}, "7zAES"},
    {"h.7z", {"-mhe=on"}, "7zAES"},
};

class EncryptedArchives : public Passwords, public ::testing::WithParamInterface<TEncryptedCase> {};

TEST_P(EncryptedArchives, WrittenWithAPasswordFileAndReadBack) {
  const TEncryptedCase& c = GetParam();
  std::vector<std::string> args{"a", "--password-file", "pw"};
  args.insert(args.end(), c.Settings.begin(), c.Settings.end());
  args.insert(args.end(), {c.Archive, "src"});
  TRunResult add = Vazarc(args);
  ASSERT_EQ(add.ExitCode, 0) << add.Err;
  ExpectNoPasswordIn(add);

  EXPECT_EQ(SevenZip({"t", std::string("-p") + kPassword, c.Archive}).ExitCode, 0);
  // Without this check an archive stored in plain form would also pass, since a password given for
  // unencrypted data does no harm.
  EXPECT_NE(SevenZip({"t", "-pnot-it", c.Archive}).ExitCode, 0);
  EXPECT_NE(SevenZip({"l", "-slt", std::string("-p") + kPassword, c.Archive}).Out.find(c.SevenZipShows),
            std::string::npos);

  TRunResult x = Vazarc({"x", "--password-file", "pw", "-oout", c.Archive});
  ASSERT_EQ(x.ExitCode, 0) << x.Err;
  ExpectNoPasswordIn(x);
  // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure message.
  EXPECT_TRUE(ReadText("out/src/docs/deep/noise.bin") == ReadText("src/docs/deep/noise.bin"));

  TRunResult wrong = Vazarc({"x", "--password-file", "wrong", "-owrong-out", c.Archive});
  EXPECT_NE(wrong.ExitCode, 0);
  // A failed item leaves no partly written file behind.
  EXPECT_FALSE(Exists("wrong-out/src/docs/deep/noise.bin"));
}

INSTANTIATE_TEST_SUITE_P(Formats, EncryptedArchives, ::testing::ValuesIn(kEncryptedCases));

TEST_F(Passwords, EncryptedNamesNeedThePasswordToBeListed) {
  // 7z writes this archive, so the test covers vazarc purely as a reader of encrypted headers.
  ASSERT_EQ(SevenZip({"a", std::string("-p") + kPassword, "-mhe=on", "in.7z", "src"}).ExitCode, 0);
  TRunResult without = Vazarc({"l", "in.7z"});
  EXPECT_EQ(without.ExitCode, 2);
  EXPECT_NE(without.Err.find("password"), std::string::npos) << without.Err;
  TRunResult with = Vazarc({"l", "-slt", "--password-file", "pw", "in.7z"});
  ASSERT_EQ(with.ExitCode, 0) << with.Err;
  EXPECT_EQ(SltPaths(with.Out), SltPaths(SevenZip({"l", "-slt", std::string("-p") + kPassword, "in.7z"}).Out));
  ExpectNoPasswordIn(with);
}

TEST_F(Passwords, AMissingPasswordFileIsAFatalError) {
  TRunResult r = Vazarc({"a", "--password-file", "absent", "x.zip", "src"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("absent"), std::string::npos);
  EXPECT_FALSE(Exists("x.zip"));
}

// Passwords that would protect nothing or cannot be read safely are refused before anything is
// written: an empty one, a file that is a device or too long; and an argument that follows a
// lone -p without naming an archive (a password typed with a space) is never repeated.
TEST_F(Passwords, UnsafePasswordsAreRefusedAndNeverRepeated) {
  WriteText("empty", "");
  // 5000 bytes exceed the 4096 byte limit before the newline is reached.
  WriteText("long", std::string(5000, 'a') + "\n");
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    const char* Says;
  };
  const std::string pw = kPassword;
  const TCase cases[] = {
      {{"a", "--password-file", "empty", "x.7z", "src"}, 7, "the password is empty"},
      {{"a", "--password-file", "/dev/zero", "x.7z", "src"}, 2, "not a regular file or a FIFO"},
      {{"a", "--password-file", "long", "x.7z", "src"}, 2, "longer than 4 KiB"},
      {{"a", "-p", pw, "x.7z", "src"}, 7, "the argument after -p is no archive name"},
      {{"x", "-p", pw, "x.7z"}, 7, "the argument after -p is no archive name"},
      {{"-p", pw, "x", "x.7z"}, 7, "the argument after -p is no archive name"},
      {{"l", "-p", pw}, 7, "the argument after -p is no archive name"},
  };
  for (const TCase& c : cases) {
    // The trace reads Args[2], so each row needs at least three arguments; the `l` row has exactly
    // three.
    SCOPED_TRACE(c.Args[1] + " " + c.Args[2]);
    const TRunResult r = Vazarc(c.Args);
    EXPECT_EQ(r.ExitCode, c.Exit) << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    ExpectNoPasswordIn(r);
    EXPECT_FALSE(Exists("x.7z"));
    // A file of this name would mean that the word after -p was taken for the archive to create.
    EXPECT_FALSE(Exists(pw));
  }
}

// The prompt needs a terminal; python's pty module gives the program one and types the first
// line of the password file at each prompt.
const char kPtyDriver[] = R"(
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
answer = open('pw', 'rb').readline().rstrip(b'\n')
seen = b''
answers = 0
while True:
    try:
        chunk = os.read(fd, 1024)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
    while answers < 2 and seen.count(b'password') > answers:
        os.write(fd, answer + b'\n')
        answers += 1
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(seen)
sys.exit(os.WEXITSTATUS(status))
)";

TEST_F(Passwords, PromptOnTheTerminalAsksTwiceWithoutEcho) {
  WriteText("driver.py", kPtyDriver);
  // The driver runs in Dir because it opens `pw` by relative name. It answers each time the count
  // of "password" in the output exceeds the answers given, up to two: "Enter password" draws the
  // first, "Verify password" the second. With echo left on, the typed text would come back in Out
  // and fail the check below.
  TRunResult r = RunProgram({"python3", "driver.py", VazarcPath(), "a", "-p", "-bsp0", "prompted.7z", "src"}, Dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Enter password"), std::string::npos);
  EXPECT_NE(r.Out.find("Verify password"), std::string::npos);
  ExpectNoPasswordIn(r);
  EXPECT_EQ(SevenZip({"t", std::string("-p") + kPassword, "prompted.7z"}).ExitCode, 0);
}

TEST_F(Passwords, AnEncryptedListingAsksOnTheTerminal) {
  WriteText("driver.py", kPtyDriver);
  ASSERT_EQ(SevenZip({"a", std::string("-p") + kPassword, "-mhe=on", "in.7z", "src"}).ExitCode, 0);
  // No -p is given here: the encrypted header alone must bring up the prompt.
  TRunResult r = RunProgram({"python3", "driver.py", VazarcPath(), "l", "in.7z"}, Dir);
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(r.Out.find("Enter password"), std::string::npos);
  // The path can only be listed once the typed password has decrypted the header.
  EXPECT_NE(r.Out.find("src/docs/guide.txt"), std::string::npos);
  ExpectNoPasswordIn(r);
}

}  // namespace
}  // namespace vaz::test
