// The bash completion, run by bash as it runs it on Tab: commands, switches, and the item
// names of the archive on the command line, names with spaces and Unicode included.
#include <filesystem>
#include <regex>
#include <sstream>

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

// Every switch the completion offers is explained in --help and in the man page.
TEST_F(TVazarcTest, HelpAndManPageCoverEverySwitchTheCompletionOffers) {
  const std::string script = ReadFile(CompletionScript());
  const size_t from = script.find("local switches='") + 16;
  std::istringstream words(script.substr(from, script.find('\'', from) - from));
  std::string man = ReadFile((std::filesystem::path(CompletionScript()).parent_path() / "vazarc.1").string());
  for (size_t pos = man.find("\\-"); pos != std::string::npos; pos = man.find("\\-", pos)) man.erase(pos, 1);
  const std::string help = Vazarc({"--help"}).Out;
  const std::regex stem("^--?[a-z-]*?[a-z](?=[^a-z]|$)");
  int checked = 0;
  for (std::string word; words >> word;) {
    if (word == "--") continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(word, m, stem)) << word;
    EXPECT_NE(help.find(m.str()), std::string::npos) << m.str() << " is not in --help";
    EXPECT_NE(man.find(m.str()), std::string::npos) << m.str() << " is not in the man page";
    ++checked;
  }
  EXPECT_GT(checked, 30);
}

}  // namespace
}  // namespace vaz::test
