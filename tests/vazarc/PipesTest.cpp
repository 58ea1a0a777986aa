// -so: the extracted data on standard output, as the 7z command writes it, into a pipe
// (sha256sum reads it) or a file; messages stay on standard error.
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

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

}  // namespace
}  // namespace vaz::test
