// Extraction over what the user already has, as a user runs vazarc: the shared table of
// hostile cases, and permission errors that bite an ordinary user.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Command.h"
#include "HostileExtraction.h"
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

class HostileVazarc : public TVazarcTest, public ::testing::WithParamInterface<THostileCase> {};

TEST_P(HostileVazarc, TheUsersDataStaysWhole) {
  const THostileCase& c = GetParam();
  SetUpHostileCase(*this, c);
  std::vector<std::string> args{"x", "-odest"};
  if (c.Replace) args.push_back("-y");
  if (c.Password) {
    WriteText("pw", c.Password);
    args.insert(args.end(), {"--password-file", Path("pw")});
  }
  args.push_back(c.Archive);
  const TRunResult run = Vazarc(args);
  if (c.SomeItemsFail || !c.Replace)
    EXPECT_TRUE(run.ExitCode == 1 || run.ExitCode == 2) << run.ExitCode << run.Err;
  else
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
  c.Check(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileVazarc, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// As an ordinary user, a folder that takes no new file fails its own items with the system's
// reason, and the others are extracted.
TEST_F(TVazarcTest, APermissionErrorFailsOnlyItsItems) {
  const TCommandResult made = RunCommand(
      "cd " + Quote(Dir) +
      " && mkdir -p src/ro src/ok dest/ro && echo 1 > src/ro/x && echo 2 > src/ok/y && tar cf a.tar -C src ro ok"
      " && chmod 0755 . && chown -R nobody dest && chmod 0555 dest/ro && chmod 0644 a.tar");
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  const TCommandResult run = RunCommand("cd " + Quote(Path("dest")) + " && runuser -u nobody -- " +
                                        Quote(VazarcPath()) + " x -y ../a.tar");
  EXPECT_EQ(run.ExitCode, 1) << run.Output;
  EXPECT_NE(run.Output.find("ro/x: refused, Permission denied"), std::string::npos) << run.Output;
  EXPECT_EQ(ReadText("dest/ok/y"), "2\n");
  EXPECT_FALSE(Exists("dest/ro/x"));
}

}  // namespace
}  // namespace vaz::test
