// A new file beside its target: nothing of it is seen under any name until Commit (on Linux it
// has none at all), Commit gives it its name as a whole entry, and a file given up leaves no
// trace. Each case runs with files without a name and with the named way a file system
// that makes none leaves to us.
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FolderHandle.h"
#include "OrdinaryUser.h"
#include "ReplacingFileStream.h"
#include "TempFolder.h"

namespace vaz {
namespace {

namespace fs = std::filesystem;
using test::RunAsOrdinaryUser;
using test::TCommandResult;

class ReplacingFileStreamTest : public test::TempFolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    TReplacingFileStream::SetUnnamedFilesAllowed(Unnamed());
  }
  void TearDown() override {
    TReplacingFileStream::SetUnnamedFilesAllowed(true);
    TempFolderTest::TearDown();
  }
  bool Unnamed() const { return GetParam(); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<TReplacingFileStream> Make(const std::string& Name, const std::string& Text) {
    int error = -1;
    std::unique_ptr<TReplacingFileStream> file = TReplacingFileStream::Create(OpenFolderHandle(Dir), Name, Name, error);
    EXPECT_TRUE(file) << error;
    if (!file) return nullptr;
    EXPECT_EQ(file->Unnamed(), Unnamed());
    file->Write(Text.data(), static_cast<int32_t>(Text.size()));
    return file;
  }

  // While the file is written: nothing new in the folder, or one hidden temporary name.
  void ExpectWhileWritten(const std::vector<std::string>& Before) const {
    std::vector<std::string> now = Names();
    if (!Unnamed()) {
      ASSERT_EQ(now.size(), Before.size() + 1);
      const auto extra = std::find_if(now.begin(), now.end(), [&](const std::string& n) {
        return std::find(Before.begin(), Before.end(), n) == Before.end();
      });
      EXPECT_EQ(extra->rfind(".vaz-", 0), 0u) << *extra;
      now.erase(extra);
    }
    EXPECT_EQ(now, Before);
  }
};

TEST_P(ReplacingFileStreamTest, CommitGivesTheNameModeAndTimes) {
  WriteText("other", "x");
  auto file = Make("new.txt", "contents");
  ExpectWhileWritten({"other"});
  const timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(file->Commit(0640, times, false), 0);
  file.reset();
  EXPECT_EQ(Names(), (std::vector<std::string>{"new.txt", "other"}));
  EXPECT_EQ(ReadText("new.txt"), "contents");
  struct stat st {};
  ASSERT_EQ(stat(Path("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500);
  EXPECT_EQ(st.st_nlink, 1u);
}

TEST_P(ReplacingFileStreamTest, ATakenNameIsKeptUnlessReplaced) {
  // Whatever holds the name: a file, a link to a file elsewhere, a dangling link.
  WriteText("elsewhere", "theirs");
  for (const char* k : {"file", "link", "dangling"}) {
    const std::string kind = k;
    SCOPED_TRACE(kind);
    const std::string target = Path("t-" + kind);
    if (kind == "file") WriteText("t-file", "old");
    if (kind == "link") fs::create_symlink(Path("elsewhere"), target);
    if (kind == "dangling") fs::create_symlink(Path("nowhere"), target);
    const std::vector<std::string> before = Names();
    {
      auto file = Make("t-" + kind, "new");
      EXPECT_EQ(file->Commit(0644, nullptr, false), EEXIST);
    }
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(fs::is_symlink(target), kind != "file");
    auto file = Make("t-" + kind, "new");
    ASSERT_EQ(file->Commit(0644, nullptr, true), 0);
    file.reset();
    EXPECT_EQ(Names(), before);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadText("t-" + kind), "new");
    EXPECT_EQ(ReadText("elsewhere"), "theirs");
  }
}

TEST_P(ReplacingFileStreamTest, AReplacedFileKeepsItsOtherNames) {
  WriteText("a", "old");
  ASSERT_EQ(link(Path("a").c_str(), Path("b").c_str()), 0);
  auto file = Make("a", "new");
  ASSERT_EQ(file->Commit(0644, nullptr, true), 0);
  file.reset();
  EXPECT_EQ(ReadText("a"), "new");
  EXPECT_EQ(ReadText("b"), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_P(ReplacingFileStreamTest, AFileGivenUpLeavesNothing) {
  WriteText("keep", "k");
  {
    auto file = Make("gone", std::string(1 << 20, 'z'));
    ExpectWhileWritten({"keep"});
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"keep"}));
}

TEST_P(ReplacingFileStreamTest, GivenANameTheFileIsTheCallers) {
  WriteText("taken", "theirs");
  auto file = Make("target", "data");
  EXPECT_EQ(file->GiveName("taken"), EEXIST);
  ASSERT_EQ(file->GiveName("named.tmp"), 0);
  EXPECT_FALSE(file->Unnamed());
  file->Write("+", 1);
  file.reset();
  EXPECT_EQ(Names(), (std::vector<std::string>{"named.tmp", "taken"}));
  EXPECT_EQ(ReadText("named.tmp"), "data+");
  EXPECT_EQ(ReadText("taken"), "theirs");
}

// An ordinary user names an unnamed file in a folder of its own: from its descriptor where
// the system lets the file's maker do that, else through /proc.
TEST_P(ReplacingFileStreamTest, AnOrdinaryUserCommitsInItsOwnFolder) {
  const passwd* nobody = getpwnam("nobody");
  ASSERT_EQ(chmod(Dir.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("own").c_str(), 0755), 0);
  WriteText("own/replaced", "old");
  if (geteuid() == 0) {
    ASSERT_NE(nobody, nullptr);
    for (const char* name : {"own", "own/replaced"})
      ASSERT_EQ(chown(Path(name).c_str(), nobody->pw_uid, nobody->pw_gid), 0) << name;
  }
  const bool unnamed = Unnamed();
  const TCommandResult run = RunAsOrdinaryUser([&] {
    for (const char* name : {"fresh", "replaced"}) {
      int error = 0;
      auto file = TReplacingFileStream::Create(OpenFolderHandle(Path("own")), name, name, error);
      if (!file || file->Unnamed() != unnamed) return 10;
      file->Write("new", 3);
      if (const int committed = file->Commit(0600, nullptr, std::string(name) == "replaced"); committed != 0) {
        std::printf("%s: %s\n", name, std::strerror(committed));
        return 11;
      }
    }
    return 0;
  });
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(ReadText("own/fresh"), "new");
  EXPECT_EQ(ReadText("own/replaced"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("own")), fs::directory_iterator()), 2);
}

// A folder's default access list takes the umask's place for the files made in it: the mode
// committed is the file's all the same. Each folder: none, one narrower than the modes, one
// wider (access lists written as the kernel keeps them: version 2, then tag, permissions, id).
TEST_P(ReplacingFileStreamTest, TheCommittedModeStandsWhateverTheFolderHandsDown) {
  struct TAclEntry {
    uint16_t Tag, Permissions;
    uint32_t Id;
  };
  auto list = [](uint16_t User, uint16_t Group, uint16_t Other) {
    const uint32_t version = 2;
    const TAclEntry entries[] = {{0x01, User, ~0u}, {0x04, Group, ~0u}, {0x20, Other, ~0u}};
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return bytes;
  };
  const std::pair<const char*, std::string> folders[] = {{"plain", ""}, {"narrow", list(6, 0, 0)}, {"wide", list(7, 7, 7)}};
  const mode_t old = ::umask(022);
  for (const auto& [folder, acl] : folders) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(::mkdir(Path(folder).c_str(), 0755), 0);
    if (!acl.empty() && ::setxattr(Path(folder).c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
      ASSERT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
      continue;  // a file system without access lists hands nothing down
    }
    for (const mode_t mode : {0640, 0444, 0755, 0}) {
      const std::string name = std::string(folder) + "/f" + std::to_string(mode);
      int error = 0;
      auto file = TReplacingFileStream::Create(OpenFolderHandle(Path(folder)), name.substr(name.find('/') + 1), name,
                                               error, mode);
      ASSERT_TRUE(file) << error;
      file->Write("x", 1);
      ASSERT_EQ(file->Commit(mode, nullptr, false), 0);
      file.reset();
      struct stat st {};
      ASSERT_EQ(::stat(Path(name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode) << name;
    }
  }
  ::umask(old);
}

// Without /proc an unnamed file could never be given its name: the named way is taken from the
// start. /proc is hidden in a mount namespace of the child's own, which takes root.
using ReplacingFileStreamWithoutProc = ReplacingFileStreamTest;

TEST_P(ReplacingFileStreamWithoutProc, TheFileIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "hiding /proc takes root";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
      _exit(20);
    int error = 0;
    auto file = TReplacingFileStream::Create(OpenFolderHandle(Dir), "out", "out", error);
    if (!file) _exit(21);
    if (file->Unnamed()) _exit(22);
    file->Write("named", 5);
    _exit(file->Commit(0644, nullptr, false) == 0 ? 0 : 23);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"out"}));
  EXPECT_EQ(ReadText("out"), "named");
}

INSTANTIATE_TEST_SUITE_P(Ways, ReplacingFileStreamTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });
INSTANTIATE_TEST_SUITE_P(Ways, ReplacingFileStreamWithoutProc, ::testing::Values(true),
                         [](const auto&) { return "UnnamedAllowed"; });

}  // namespace
}  // namespace vaz
