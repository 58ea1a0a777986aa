// Stored names that cannot be a file below the destination, and links in the destination
// that lead out of it: vazarc x writes nothing outside, extracts the rest, and reports each
// refused item on a line of its own with the reason, its name shown escaped so that it can
// neither drive the terminal nor forge a line.
#include <filesystem>
#include <sstream>

#include "NamedEntriesScript.h"
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HoldsControlBytes(const std::string& text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
  return false;
}

class BadNames : public TVazarcTest {
 protected:
  void MakeArchive(const std::string& archive, const std::string& jsonNames) {
    WriteText("make.py", kNamedEntriesScript);
    WriteText("names.json", jsonNames);
    const TRunResult made = RunProgram({"python3", "make.py", archive, "names.json"}, Dir);
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
  }
};

TEST_F(BadNames, EachRefusalIsReportedEscapedAndNothingLandsOutside) {
  const std::string absolute = Path("abs.txt");
  const std::string tooLong(300, 'n');
  const std::string names = "[\"good.txt\", \"../up.txt\", \"a/../../climbed.txt\", \"" + absolute +
                            "\", \".\", \"nl\\nvazarc: WARNING: forged\", \"esc\\u001b[31mred\", \"one\\u0001x\","
                            " \"del\\u007fx\", \"" + tooLong + "\", \"a\\\\..\\\\x\"]";
  for (const std::string archive : {"names.tar", "names.zip"}) {
    SCOPED_TRACE(archive);
    MakeArchive(archive, names);
    fs::create_directories(Path("dest/out"));
    const TRunResult x = RunProgram({VazarcPath(), "x", "-oout", "../" + archive}, Path("dest"));
    EXPECT_EQ(x.ExitCode, 1) << x.Err;
    const std::string out = Path("dest/out");
    const std::vector<std::string> expected = {
        "vazarc: WARNING: ../up.txt: refused, the name leads outside " + out,
        "vazarc: WARNING: a/../../climbed.txt: refused, the name leads outside " + out,
        "vazarc: WARNING: " + absolute + ": refused, the name leads outside " + out,
        "vazarc: WARNING: .: refused, the name gives a folder, not a file",
        "vazarc: WARNING: nl\\nvazarc: WARNING: forged: refused, the name holds control characters",
        "vazarc: WARNING: esc\\x1B[31mred: refused, the name holds control characters",
        "vazarc: WARNING: one\\x01x: refused, the name holds control characters",
        "vazarc: WARNING: del\\x7Fx: refused, the name holds control characters",
        "vazarc: WARNING: " + tooLong + ": refused, the name is too long for the file system",
    };
    EXPECT_EQ(Lines(x.Err), expected);
    EXPECT_FALSE(HoldsControlBytes(x.Out)) << x.Out;
    EXPECT_NE(x.Out.find("Items not extracted: 9"), std::string::npos) << x.Out;
    EXPECT_EQ(TreeOf(Path("dest")), (std::vector<std::string>{"out/", "out/a\\..\\x", "out/good.txt"}));
    EXPECT_EQ(TreeOf(Dir), (std::vector<std::string>{"dest/", "dest/out/", "dest/out/a\\..\\x", "dest/out/good.txt",
                                                     "make.py", "names.json", archive}));

    // Testing reports the same names the same way, and writes nothing.
    const TRunResult t = RunProgram({VazarcPath(), "t", archive}, Dir);
    EXPECT_EQ(t.ExitCode, 1) << t.Err;
    EXPECT_EQ(Lines(t.Err).size(), expected.size()) << t.Err;
    EXPECT_FALSE(HoldsControlBytes(t.Err + t.Out)) << t.Err;

    // Listing shows the same names escaped: one "Path = " line per item, none forged.
    for (const bool technical : {false, true}) {
      std::vector<std::string> argv = {VazarcPath(), "l"};
      if (technical) argv.push_back("-slt");
      argv.push_back(archive);
      const TRunResult l = RunProgram(argv, Dir);
      EXPECT_EQ(l.ExitCode, 0) << l.Err;
      EXPECT_FALSE(HoldsControlBytes(l.Out)) << l.Out;
      EXPECT_NE(l.Out.find("esc\\x1B[31mred"), std::string::npos) << l.Out;
      if (!technical) continue;
      size_t paths = 0;
      for (const std::string& line : Lines(l.Out)) paths += line.rfind("Path = ", 0) == 0;
      EXPECT_EQ(paths, 1 + 11u) << l.Out;  // the archive's own line, then one per item
    }
    fs::remove_all(Path("dest"));
    fs::remove(Path(archive));
  }
}

// "etc" leads to a folder outside, "final" is a dangling link whose far end lies outside
// (opening it to write would create that file; -y replaces the link itself), "in" leads to a
// folder inside.
TEST_F(BadNames, LinksInTheDestinationThatLeadOutAreNotFollowed) {
  fs::create_directories(Path("dest/sub"));
  WriteText("outside/kept.txt", "mine");
  fs::create_symlink(Path("outside"), Path("dest/etc"));
  fs::create_symlink("../outside/created.txt", Path("dest/final"));
  fs::create_symlink("sub", Path("dest/in"));
  MakeArchive("links.tar",
              R"(["etc/passwd", "etc/kept.txt", "etc/newdir/x.txt", "final", "in/deeper/ok.txt", "good.txt"])");

  const TRunResult x = Vazarc({"x", "-y", "-odest", "links.tar"});
  EXPECT_EQ(x.ExitCode, 1) << x.Err;
  const std::string reason = ": refused, a symbolic link leads outside " + Path("dest");
  EXPECT_EQ(Lines(x.Err), (std::vector<std::string>{
                              "vazarc: WARNING: etc/passwd" + reason,
                              "vazarc: WARNING: etc/kept.txt" + reason,
                              "vazarc: WARNING: etc/newdir/x.txt" + reason,
                          }));
  EXPECT_EQ(TreeOf(Path("outside")), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(ReadText("outside/kept.txt"), "mine");
  EXPECT_EQ(ReadText("dest/sub/deeper/ok.txt"), "x");  // a link that stays inside is followed
  EXPECT_EQ(ReadText("dest/good.txt"), "x");
  EXPECT_FALSE(fs::is_symlink(Path("dest/final")));
  EXPECT_EQ(ReadText("dest/final"), "x");

  // Testing writes nothing, so the links are no reason to refuse anything.
  const TRunResult t = RunProgram({VazarcPath(), "t", "../links.tar"}, Path("dest"));
  EXPECT_EQ(t.ExitCode, 0) << t.Err;
  EXPECT_EQ(TreeOf(Path("outside")), std::vector<std::string>{"kept.txt"});
}

}  // namespace
}  // namespace vaz::test
