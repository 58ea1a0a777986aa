// Command-line errors end with exit code 7 and a message that says what is wrong; a setting
// the format does not offer names the setting and the format; nothing is written.
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

// One command line for vazarc and the pieces of text its error output must contain. Every piece
// has to appear, but their order and the words between them are left open.
struct TRefusal {
  std::vector<std::string> Args;
  std::vector<std::string> MessageHas;
};

// Rows may use only what the test body puts in the folder: a.txt, pw and in.zip. Rows that run l
// or d on x.zip name an archive that does not exist, so the expected text shows that the command
// line is faulted before the missing file is.
const TRefusal kRefusals[] = {
    {{"a", "-mm=LZMA", "x.7z", "a.txt"}, {"-mm", "7z"}},
    {{"a", "-mx=5", "x.tar", "a.txt"}, {"-mx", "tar"}},
    {{"a", "-mmt=4", "x.tar", "a.txt"}, {"-mmt", "tar"}},
    {{"a", "-ms=on", "x.zip", "a.txt"}, {"-ms", "zip"}},
    {{"a", "-mhe=on", "--password-file", "pw", "x.zip", "a.txt"}, {"-mhe", "zip"}},
    {{"a", "-mm=LZMA2", "x.zip", "a.txt"}, {"-mm=LZMA2", "zip"}},
    {{"a", "-mem=AES256", "x.gz", "a.txt"}, {"-mem", "gzip"}},
    {{"a", "-mx=10", "x.zip", "a.txt"}, {"-mx=10", "0 to 9"}},
    {{"a", "-mm=Zstd", "x.zip", "a.txt"}, {"-mm", "Zstd"}},
    {{"a", "-mem=AES256", "x.zip", "a.txt"}, {"-mem", "password"}},
    {{"a", "-tnope", "x.zip", "a.txt"}, {"-tnope"}},
    {{"a", "x.unknownext", "a.txt"}, {"x.unknownext", "-t"}},
    {{"a", "x.gz", "a.txt", "pw"}, {"gzip", "one file"}},
    {{"a", "x.rar", "a.txt"}, {"x.rar", "only be read"}},
    {{"a", "x.zip"}, {"at least one"}},
    {{"d", "x.zip"}, {"item name"}},
    {{"l"}, {"archive"}},
    {{"q", "x.zip"}, {"unknown command", "q"}},
    {{"l", "-zz", "x.zip"}, {"unknown switch", "-zz"}},
    {{"l", "-mhe=maybe", "x.zip"}, {"-mhe", "maybe"}},
    {{"l", "-oout", "x.zip"}, {"-o"}},
    {{"x", "in.zip", "@missing.txt"}, {"list file", "missing.txt"}},
    {{"l", "-x*.o", "in.zip"}, {"-x", "!"}},
};

class Refusals : public TVazarcTest, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(Refusals, EndWithExitCodeSevenAndNameTheCause) {
  // pw serves two rows: as the password file for -mhe=on, and as the second input that gzip must
  // turn down.
  WriteText("a.txt", "a\n");
  WriteText("pw", "secret\n");
  // The rows with @missing.txt and -x*.o need a real archive, so that the list file or the switch
  // is the only thing wrong.
  ASSERT_EQ(SevenZip({"a", "in.zip", "a.txt"}).ExitCode, 0);
  TRunResult r = Vazarc(GetParam().Args);
  EXPECT_EQ(r.ExitCode, 7) << r.Err;
  for (const std::string& part : GetParam().MessageHas) EXPECT_NE(r.Err.find(part), std::string::npos) << r.Err;
  // This list has to cover each archive name that a row of kRefusals could create; a row with a
  // new name needs it added here, or a file left behind goes unnoticed. in.zip is left out because
  // the test makes it itself.
  for (const char* name : {"x.7z", "x.tar", "x.zip", "x.gz", "x.unknownext", "x.rar"}) EXPECT_FALSE(Exists(name));
}

// Without a name generator the tests are numbered by row, so inserting a row shifts the numbers of
// those after it.
INSTANTIATE_TEST_SUITE_P(CommandLine, Refusals, ::testing::ValuesIn(kRefusals));

TEST_F(TVazarcTest, APasswordOnTheCommandLineIsRefusedWithoutRepeatingIt) {
  WriteText("a.txt", "a\n");
  TRunResult r = Vazarc({"a", "-pTopSecret42", "x.zip", "a.txt"});
  EXPECT_EQ(r.ExitCode, 7);
  // Both streams are searched, since a password echoed on either one would end up in logs or on
  // screen.
  EXPECT_EQ(r.Err.find("TopSecret42"), std::string::npos);
  EXPECT_EQ(r.Out.find("TopSecret42"), std::string::npos);
  EXPECT_NE(r.Err.find("--password-file"), std::string::npos);
  EXPECT_FALSE(Exists("x.zip"));
}

TEST_F(TVazarcTest, SolidIsOfferedWhenA7zArchiveIsCreatedButNotWhenItIsUpdated) {
  MakeSampleTree("src");
  ASSERT_EQ(Vazarc({"a", "-ms=off", "x.7z", "src"}).ExitCode, 0);
  EXPECT_NE(SevenZip({"l", "-slt", "x.7z"}).Out.find("Solid = -"), std::string::npos);
  ASSERT_EQ(Vazarc({"a", "-ms=on", "y.7z", "src"}).ExitCode, 0);
  EXPECT_NE(SevenZip({"l", "-slt", "y.7z"}).Out.find("Solid = +"), std::string::npos);

  // x.7z exists by now, so the same switch that succeeded for the new y.7z makes this run an
  // update, which must be refused and leave the bytes as they were.
  const std::string before = ReadText("x.7z");
  TRunResult again = Vazarc({"a", "-ms=on", "x.7z", "src"});
  EXPECT_EQ(again.ExitCode, 7);
  EXPECT_NE(again.Err.find("-ms"), std::string::npos);
  EXPECT_NE(again.Err.find("7z"), std::string::npos);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two binary archives.
  EXPECT_TRUE(ReadText("x.7z") == before);
}

TEST_F(TVazarcTest, SettingsReachTheArchive) {
  WriteText("a.txt", SampleBytes(200000, 5, true));
  // Level 0 means no compression, which the 7z listing calls Store for a zip and Copy for a 7z.
  ASSERT_EQ(Vazarc({"a", "-mx=0", "store.zip", "a.txt"}).ExitCode, 0);
  ASSERT_EQ(Vazarc({"a", "-mx=0", "store.7z", "a.txt"}).ExitCode, 0);
  ASSERT_EQ(Vazarc({"a", "-mm=BZip2", "bzip.zip", "a.txt"}).ExitCode, 0);
  EXPECT_NE(SevenZip({"l", "-slt", "store.7z"}).Out.find("Method = Copy"), std::string::npos);
  EXPECT_NE(SevenZip({"l", "-slt", "store.zip"}).Out.find("Method = Store"), std::string::npos);
  EXPECT_NE(SevenZip({"l", "-slt", "bzip.zip"}).Out.find("Method = BZip2"), std::string::npos);
}

TEST_F(TVazarcTest, HelpAndFormats) {
  TRunResult help = Vazarc({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("Usage: vazarc"), std::string::npos);
  // No arguments at all count as success, unlike a command that lacks its archive, such as a bare
  // l, which ends with 7.
  EXPECT_EQ(Vazarc({}).ExitCode, 0);

  TRunResult formats = Vazarc({"i"});
  ASSERT_EQ(formats.ExitCode, 0);
  // The padding is part of the match, so a change of column width fails here; it also keeps the
  // rar line from being satisfied by the rar5 one.
  for (const char* line : {" zip       WRU  Zip archive", " 7z        WRU  7z archive", " rar       .R.  Rar archive",
                           " xz        WRU  Xz archive", " wim       WRU  Wim archive", " zstd      .R.  zstd archive",
                           " rar5      .R.  Rar5 archive", " qcow      .R.  QCOW archive", " ext       .R.  Ext archive"})
    EXPECT_NE(formats.Out.find(line), std::string::npos) << line << "\n" << formats.Out;
  // Checksums of files are no archive format.
  EXPECT_EQ(formats.Out.find("Hash"), std::string::npos) << formats.Out;
}

}  // namespace
}  // namespace vaz::test

namespace vaz::test {
namespace {

// Keeps the lines that have the mark at their very start: rfind with position 0 cannot match
// further in. The result is sorted, so two outputs compare equal whatever order the items were
// printed in, while duplicates still count.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& mark) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(mark, 0) == 0) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(TVazarcTest, VersionNamesTheEngineAndTheLibraryItDrives) {
  const TRunResult r = Vazarc({"--version"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("vazarc "), std::string::npos) << r.Out;
  // Pins just the first digit of the library's version, so a library whose version starts with
  // another digit fails here.
  EXPECT_NE(r.Out.find("7-Zip library 2"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("/7z.so"), std::string::npos) << r.Out;
}

// -bb1 names the same items as the 7z command: "+ " for files added, "- " for items extracted,
// "T " for items tested; -bt ends with the times.
TEST_F(TVazarcTest, ItemLinesAndTimesAsTheSevenZipCommandPrintsThem) {
  MakeSampleTree("src");
  struct TStep {
    std::vector<std::string> Args;
    const char* Mark;
  };
  // The order matters: a creates the archive that x and t read, and d then removes src/docs from
  // it. {A} and {O} stand for the archive and the output switch, filled in for each program.
  for (const TStep& step : {TStep{{"a", "-bb1", "{A}", "src"}, "+ "}, TStep{{"x", "-bb1", "-o{O}", "{A}"}, "- "},
                            TStep{{"t", "-bb1", "{A}"}, "T "}, TStep{{"d", "-bb3", "{A}", "src/docs"}, "= "}}) {
    std::string outputs[2];
    // 0 is the 7z command and 1 is vazarc. Each has its own archive and output folder, so neither
    // meets files that the other extracted or deletes items from the other's archive.
    for (int who = 0; who < 2; ++who) {
      std::vector<std::string> args;
      for (std::string arg : step.Args) {
        if (arg == "{A}") arg = who ? "v.zip" : "s.zip";
        if (arg == "-o{O}") arg = who ? "-ooutv" : "-oout7";
        args.push_back(arg);
      }
      const TRunResult r = who ? Vazarc(args) : SevenZip(args);
      EXPECT_EQ(r.ExitCode, 0) << r.Err;
      outputs[who] = r.Out;
    }
    EXPECT_EQ(LinesStartingWith(outputs[1], step.Mark), LinesStartingWith(outputs[0], step.Mark)) << step.Args[0];
  }
  // Uses the v.zip left by the steps above, after its deletion.
  const TRunResult timed = Vazarc({"l", "-bt", "v.zip"});
  EXPECT_NE(timed.Out.find("Global  Time ="), std::string::npos) << timed.Out;
}

}  // namespace
}  // namespace vaz::test
