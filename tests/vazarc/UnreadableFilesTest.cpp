// Files the user cannot read are left out of a new or updated archive with a warning, and the
// rest goes in; run as an ordinary user, since root reads every file.
#include <unistd.h>

#include <algorithm>

#include "Command.h"
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(TVazarcTest, UnreadableFilesAreLeftOutWithAWarning) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user";
  // Owned by the user: readable, and one whose owner may not read it though others may. Owned
  // by root: one anyone may read, one no one else may.
  const TCommandResult made = RunCommand(
      "cd " + Quote(Dir) +
      " && mkdir -p src/d && echo 1 > src/own && echo 2 > src/d/own-locked && echo 3 > src/root-open"
      " && echo 4 > src/d/root-locked && echo 5 > later-locked"
      " && chown -R nobody src later-locked && chown root src/root-open src/d/root-locked"
      " && chmod 0644 src/own src/root-open && chmod 0244 src/d/own-locked && chmod 0600 src/d/root-locked"
      " && chmod 0400 later-locked && chown root later-locked && chmod 0777 . && chmod 0755 src src/d");
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  for (const std::string format : {"tar", "zip", "7z"}) {
    SCOPED_TRACE(format);
    const std::string archive = "out." + format;
    const auto run = [&](const std::string& what) {
      return RunCommand("cd " + Quote(Dir) + " && runuser -u nobody -- " + Quote(VazarcPath()) + " a " + archive +
                        " " + what);
    };
    const TCommandResult added = run("src");
    EXPECT_EQ(added.ExitCode, 1) << added.Output;
    EXPECT_TRUE(Has(added.Output, "cannot read src/d/own-locked; left out")) << added.Output;
    EXPECT_TRUE(Has(added.Output, "cannot read src/d/root-locked; left out")) << added.Output;
    EXPECT_FALSE(Has(added.Output, "cannot read src/own")) << added.Output;
    // Added to the archive now there: the existing archive's way in weighs the file the same.
    const TCommandResult updated = run("later-locked src/own");
    EXPECT_EQ(updated.ExitCode, 1) << updated.Output;
    EXPECT_TRUE(Has(updated.Output, "cannot read later-locked; left out")) << updated.Output;

    const TRunResult listed = SevenZip({"l", "-slt", Path(archive)});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    std::vector<std::string> expected{"src", "src/d", "src/own", "src/root-open"};
    EXPECT_EQ(SltPaths(listed.Out), expected);
    const TRunResult tested = Vazarc({"t", Path(archive)});
    EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
  }
}

}  // namespace
}  // namespace vaz::test
