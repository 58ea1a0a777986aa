// vazarc killed outright (SIGKILL: no clean-up runs) at many points while it updates an
// archive: whatever the moment, the archive's name holds the old archive byte for byte or the
// complete new one, never nothing and never a damaged file; killed while it writes, it leaves
// no file behind either, since what it writes has no name until it is complete. Temporary files
// that another run left (one on a file system that makes no unnamed files) do not confuse a
// later run. Every kind of rewrite, and an extraction, killed in the middle leaves the folder
// as it was, for an ordinary user in a folder of its own too.
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <tuple>
#include <thread>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

class Killed : public TVazarcTest {
 protected:
  void SetUp() override {
    TVazarcTest::SetUp();
    WriteText("old.txt", SampleBytes(5000, 1, true));
    // Incompressible, so that the temporary archive grows steadily while it is written.
    WriteText("new/noise.bin", SampleBytes(2u << 20, 5, false));
    WriteText("new/words.txt", SampleBytes(200000, 6, true));
    ASSERT_EQ(Vazarc({"a", "data.7z", "old.txt"}).ExitCode, 0);
    Old = ReadText("data.7z");
  }

  std::vector<std::string> UpdateArgs() const { return {VazarcPath(), "a", "-mx=1", "data.7z", "new"}; }

  // Names beside the archive that start like it: what a run left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) {
      const std::string name = entry.path().filename().string();
      if (name != "data.7z" && name.rfind("data.7z", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // true for the old archive, false for a complete new one; a failure for anything else.
  bool OldOrNew(const std::vector<std::string>& NewPaths) const {
    EXPECT_TRUE(fs::is_regular_file(Path("data.7z"))) << "the archive's name holds nothing";
    if (ReadText("data.7z") == Old) return true;
    const TRunResult tested = SevenZip({"t", "data.7z"});
    EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
    EXPECT_EQ(SltPaths(SevenZip({"l", "-slt", "data.7z"}).Out), NewPaths);
    return false;
  }

  // Starts the update and kills it once the new archive has Threshold bytes, then Delay later
  // (Delay < 0: never, the run goes to its end); true when it was killed, false when it had
  // finished first. Tail: how long the run went on after the threshold. Seen: the size the
  // new archive had when it was first seen at or past the threshold (a slow poll can first
  // see it complete, about to take its name).
  bool KillWhenTmpReaches(int64_t Threshold, std::chrono::microseconds Delay,
                          std::chrono::microseconds* Tail = nullptr, int64_t* Seen = nullptr) const {
    using Clock = std::chrono::steady_clock;
    const int pid = StartProgram(UpdateArgs(), Dir);
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return false;
      const int64_t size = WrittenFileSize(pid, Dir);
      if (Seen) *Seen = size;
      if (size >= Threshold) break;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const Clock::time_point reached = Clock::now();
    if (Delay.count() < 0) {
      WaitProgram(pid);
      if (Tail) *Tail = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - reached);
      return false;
    }
    if (Delay.count() > 0) std::this_thread::sleep_for(Delay);
    kill(pid, SIGKILL);
    return WaitProgram(pid) == 128 + SIGKILL;
  }

  std::string Old;
};

TEST_F(Killed, TheArchiveIsAlwaysTheOldOrTheNewOne) {
  // A run to its end gives the new archive's listing and size.
  ASSERT_EQ(Vazarc({"a", "-mx=1", "data.7z", "new"}).ExitCode, 0);
  const std::vector<std::string> newPaths = SltPaths(SevenZip({"l", "-slt", "data.7z"}).Out);
  ASSERT_EQ(newPaths, (std::vector<std::string>{"new", "new/noise.bin", "new/words.txt", "old.txt"}));
  const auto newSize = static_cast<int64_t>(fs::file_size(Path("data.7z")));
  ASSERT_TRUE(Leftovers().empty());

  // How long a run goes on once its temporary archive is complete (flush to disk, replacement).
  WriteText("data.7z", Old);
  std::chrono::microseconds tail{0};
  KillWhenTmpReaches(newSize, std::chrono::microseconds(-1), &tail);
  ASSERT_FALSE(OldOrNew(newPaths));

  // 40 points spread over the writing of the temporary archive, then 12 over the rest.
  struct TPoint {
    int64_t Threshold;
    std::chrono::microseconds Delay;
  };
  std::vector<TPoint> points;
  for (int i = 0; i < 40; ++i) points.push_back({newSize * i / 40, std::chrono::microseconds(0)});
  for (int j = 0; j < 12; ++j) points.push_back({newSize, tail * j / 12});

  int killed = 0, old = 0, leftBehind = 0;
  for (size_t p = 0; p < points.size(); ++p) {
    SCOPED_TRACE("kill point " + std::to_string(p));
    WriteText("data.7z", Old);
    int64_t seen = 0;
    const bool stopped = KillWhenTmpReaches(points[p].Threshold, points[p].Delay, nullptr, &seen);
    // Killed at once with a tenth or more of the archive still to write: killed while writing.
    const bool writing = points[p].Delay.count() == 0 && seen < newSize - newSize / 10;
    killed += stopped;
    old += OldOrNew(newPaths);
    // The new archive has a name only for the instant of its replacement, at the end.
    const std::vector<std::string> left = Leftovers();
    if (writing && stopped) {
      EXPECT_TRUE(left.empty()) << left.front();
    }
    leftBehind += !left.empty();
    for (const std::string& name : left) fs::remove(Path(name));
  }
  RecordProperty("killed", killed);
  RecordProperty("old_archive_kept", old);
  RecordProperty("left_temporaries", leftBehind);
  // The points lie inside the run: most kills come while the new archive is being written.
  EXPECT_GT(killed, static_cast<int>(points.size()) / 4);
}

TEST_F(Killed, LeftoverTemporariesDoNotConfuseALaterRun) {
  const std::vector<std::string> newPaths{"new", "new/noise.bin", "new/words.txt", "old.txt"};
  // What a run killed on a file system without unnamed files leaves (a part of the new
  // archive under the temporary name), and an unrelated file of a temporary's name.
  WriteText("data.7z.tmp", Old.substr(0, Old.size() / 2));
  WriteText("data.7z1.tmp", "someone's");
  std::map<std::string, std::string> left;
  for (const std::string& name : Leftovers()) left[name] = ReadText(name);

  const TRunResult run = Vazarc({"a", "-mx=1", "data.7z", "new"});
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  const TRunResult tested = SevenZip({"t", "data.7z"});
  EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
  EXPECT_EQ(SltPaths(SevenZip({"l", "-slt", "data.7z"}).Out), newPaths);
  // The leftovers are untouched, and nothing was added to them.
  std::map<std::string, std::string> after;
  for (const std::string& name : Leftovers()) after[name] = ReadText(name);
  EXPECT_EQ(after, left);
}

// Every kind of work that writes a file, killed while that file grows: the folder holds just
// what it held before, byte for byte, with no file added. The archives are made by real tools.
struct TKillCase {
  const char* Name;
  std::vector<std::vector<std::string>> Prepare;  // commands run in the folder first
  std::vector<std::string> Args;                  // vazarc's
  const char* Written;                            // the folder the new file grows in
};

void PrintTo(const TKillCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TKillCase kKillCases[] = {
    {"UpdateZip", {{"7z", "a", "-tzip", "old.zip", "small.txt"}}, {"a", "-mx=1", "old.zip", "noise.bin"}, "."},
    {"Update7z", {{"7z", "a", "old.7z", "small.txt"}}, {"a", "-mx=1", "old.7z", "noise.bin"}, "."},
    {"UpdateTar", {{"tar", "cf", "old.tar", "small.txt"}}, {"a", "old.tar", "noise.bin"}, "."},
    // Deleting from a solid block packs the rest of the block again.
    {"DeleteFrom7z", {{"7z", "a", "-mx=1", "-ms=on", "old.7z", "noise.bin", "small.txt"}},
     {"d", "-mx=1", "old.7z", "small.txt"}, "."},
    {"RewriteTarGz", {{"tar", "czf", "old.tar.gz", "small.txt"}}, {"a", "old.tar.gz", "noise.bin"}, "."},
    {"RewriteTarXz", {{"tar", "cJf", "old.tar.xz", "small.txt"}}, {"a", "-mx=1", "old.tar.xz", "noise.bin"}, "."},
    // BZip2 decodes slowly; the file extracted replaces one of its name.
    {"ExtractLargeFile",
     {{"7z", "a", "-tzip", "-mx=1", "-mm=BZip2", "big.zip", "noise.bin"},
      {"mkdir", "out"},
      {"cp", "small.txt", "out/noise.bin"}},
     {"x", "-aoa", "-oout", "big.zip"},
     "out"},
};

class KilledMidWork : public TVazarcTest, public ::testing::WithParamInterface<std::tuple<TKillCase, bool>> {
 protected:
  const TKillCase& Case() const { return std::get<0>(GetParam()); }
  bool AsNobody() const { return std::get<1>(GetParam()); }

  // The program as the test's user, or as nobody (the folder is then nobody's).
  std::vector<std::string> Command() const {
    std::vector<std::string> argv;
    if (AsNobody() && geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      argv = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
              "--clear-groups"};
    }
    argv.push_back(VazarcPath());
    argv.insert(argv.end(), Case().Args.begin(), Case().Args.end());
    return argv;
  }

  // Starts the work and kills it once its new file has grown past a few blocks: true when it
  // was killed, false when it had finished first (a busy machine may let it).
  bool KillWhileWriting() const {
    const int pid = StartProgram(Command(), Dir);
    const std::string written = Path(Case().Written);
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return false;
      if (WrittenFileSize(pid, written) >= (256 << 10)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    kill(pid, SIGKILL);
    return WaitProgram(pid) == 128 + SIGKILL;
  }

  // Each file and folder below Dir with its mode, size and a digest of its contents.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> lines;
    for (const std::string& name : TreeOf(Dir)) {
      struct stat st {};
      lstat(Path(name).c_str(), &st);
      std::string line = name + " " + std::to_string(st.st_mode & 07777);
      if (name.back() != '/')
        line += " " + std::to_string(st.st_size) + " " + std::to_string(std::hash<std::string>{}(ReadText(name)));
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_P(KilledMidWork, LeavesTheFolderAsItWas) {
  const auto prepare = [&] {
    WriteText("small.txt", SampleBytes(3000, 1, true));
    WriteText("noise.bin", SampleBytes(24u << 20, 7, false));
    for (const std::vector<std::string>& command : Case().Prepare) {
      const TRunResult made = RunProgram(command, Dir);
      ASSERT_EQ(made.ExitCode, 0) << command[0] << ": " << made.Out << made.Err;
    }
    if (AsNobody() && geteuid() == 0) {
      ASSERT_EQ(RunProgram({"chown", "-R", "nobody", Dir}, Dir).ExitCode, 0);
    }
  };
  ASSERT_NO_FATAL_FAILURE(prepare());
  const std::vector<std::string> before = Snapshot();
  bool killed = false;
  for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
    killed = KillWhileWriting();
    if (killed) break;
    // Run to its end: the folder is made again and the work tried again.
    for (const auto& entry : fs::directory_iterator(Dir)) fs::remove_all(entry.path());
    ASSERT_NO_FATAL_FAILURE(prepare());
  }
  ASSERT_TRUE(killed) << "the work always ended before the kill";
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledMidWork, ::testing::Combine(::testing::ValuesIn(kKillCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  (std::get<1>(info.param) ? "AsNobody" : "");
                         });

}  // namespace
}  // namespace vaz::test
