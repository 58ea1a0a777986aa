// The bash completion, run by bash as it runs it on Tab: commands, switches, and the item
// names of the archive on the command line, names with spaces and Unicode included.
#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

std::string CompletionScript() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "vazarc/vazarc.bash-completion")
      .string();
}

std::string Completions(const std::string& dir, const std::string& line) {
  const std::string script = std::string("PATH=") + VAZ_BUILD_DIR + "/vazarc:$PATH; . " + CompletionScript() + "; read -ra COMP_WORDS <<< \"$1\"; "
                             "[[ $1 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                             "_vazarc 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"";
  return RunProgram({"bash", "-c", script, "bash", line}, dir).Out;
}

TEST_F(TVazarcTest, CompletionOffersCommandsSwitchesAndTheArchivesItems) {
  WriteText("tree/docs/read me.txt", "r\n");
  WriteText("tree/ünï.txt", "u\n");
  ASSERT_EQ(RunProgram({"7z", "a", "../a.zip", "."}, Dir + "tree").ExitCode, 0);
  EXPECT_EQ(Completions(Dir, "vazarc "), "a\nu\nl\nx\ne\nt\nd\nrn\ni\n");
  EXPECT_EQ(Completions(Dir, "vazarc x -ao"), "-aoa\n-aos\n-aou\n-aot\n");
  EXPECT_EQ(Completions(Dir, "vazarc x a.zip "), "docs\ndocs/read me.txt\nünï.txt\n");
  EXPECT_EQ(Completions(Dir, "vazarc l -r a.zip docs/"), "docs/read me.txt\n");
  EXPECT_NE(Completions(Dir, "vazarc a -t").find("-t7z\n"), std::string::npos);
  EXPECT_EQ(Completions(Dir, "vazarc a -s"), "-slt\n-so\n-si\n-sccUTF-8\n-scsUTF-8\n");
  // Read from standard input, the archive has no items to offer: a.zip is a name, not it.
  EXPECT_EQ(Completions(Dir, "vazarc x -si -tzip a.zip "), "\n");
}

}  // namespace
}  // namespace vaz::test
