// vazarc killed outright (SIGKILL: no clean-up runs) at many points while it updates an
// archive: whatever the moment, the archive's name holds the old archive byte for byte or the
// complete new one, never nothing and never a damaged file. The temporary files a kill leaves
// behind do not confuse a later run.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

  // Starts the update and kills it once the temporary archive has Threshold bytes, then Delay
  // later (Delay < 0: never, the run goes to its end); true when it was killed, false when it
  // had finished first. Tail: how long the run went on after the threshold.
  bool KillWhenTmpReaches(int64_t Threshold, std::chrono::microseconds Delay,
                          std::chrono::microseconds* Tail = nullptr) const {
    using Clock = std::chrono::steady_clock;
    const int pid = StartProgram(UpdateArgs(), Dir);
    const std::string tmp = Path("data.7z.tmp");
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return false;
      struct stat st {};
      if (stat(tmp.c_str(), &st) == 0 && st.st_size >= Threshold) break;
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
    killed += KillWhenTmpReaches(points[p].Threshold, points[p].Delay);
    old += OldOrNew(newPaths);
    // Unavoidable after SIGKILL; cleared so that the next point watches a fresh temporary.
    const std::vector<std::string> left = Leftovers();
    leftBehind += !left.empty();
    for (const std::string& name : left) fs::remove(Path(name));
  }
  RecordProperty("killed", killed);
  RecordProperty("old_archive_kept", old);
  RecordProperty("left_temporaries", leftBehind);
  // The points lie inside the run: most kills come while the temporary is being written.
  EXPECT_GT(killed, static_cast<int>(points.size()) / 4);
}

TEST_F(Killed, LeftoverTemporariesDoNotConfuseALaterRun) {
  const std::vector<std::string> newPaths{"new", "new/noise.bin", "new/words.txt", "old.txt"};
  // On a busy machine the run may get to its end, or past its replacement, before the kill
  // reaches it; it then left the complete new archive and no temporary, and is run again.
  bool killed = false;
  for (int attempt = 0; attempt < 50; ++attempt) {
    killed = KillWhenTmpReaches(1 << 20, std::chrono::microseconds(0)) && Exists("data.7z.tmp");
    if (killed) break;
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ASSERT_FALSE(OldOrNew(newPaths));
    for (const std::string& name : Leftovers()) fs::remove(Path(name));
    WriteText("data.7z", Old);
  }
  ASSERT_TRUE(killed);
  ASSERT_EQ(ReadText("data.7z"), Old);
  // What the kill left, and an unrelated file of a temporary's name.
  WriteText("data.7z1.tmp", "someone's");
  std::map<std::string, std::string> left;
  for (const std::string& name : Leftovers()) left[name] = ReadText(name);
  ASSERT_TRUE(left.count("data.7z.tmp"));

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

}  // namespace
}  // namespace vaz::test
