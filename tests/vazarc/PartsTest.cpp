// The pieces of vazarc that need no archive: switches, sizes, stored names, the columns of
// the listing and the progress line.
#include <gtest/gtest.h>

#include "vazarc/CommandLine.h"
#include "vazarc/ListFormat.h"
#include "vazarc/ProgressMeter.h"
#include "vazarc/StoredNames.h"

namespace vaz::cli {
namespace {

// After the command letter, the first plain argument becomes the archive and the rest become
// names, in order. --password-file takes its value from the next argument, so "pw" must not be
// counted as the archive.
TEST(CommandLineParse, SwitchesLandInTheirFields) {
  TCommandLine cl = ParseCommandLine({"a", "-tzip", "-mx=9", "-mm=LZMA", "-mmt=4", "-mem=AES256", "-mhe=off",
                                      "-ms=on", "-v10m", "--password-file", "pw", "-y", "-bso0", "-bsp0",
                                      "out.zip", "a", "b"});
  EXPECT_EQ(cl.Command, TCommand::Add);
  EXPECT_EQ(cl.Type, "zip");
  EXPECT_EQ(cl.Level, 9u);
  EXPECT_EQ(cl.Method, "LZMA");
  EXPECT_EQ(cl.Threads, 4u);
  EXPECT_EQ(cl.EncryptionMethod, "AES256");
  EXPECT_EQ(cl.EncryptHeader, false);
  EXPECT_EQ(cl.Solid, true);
  // The m suffix is binary: 10 << 20 is 10,485,760 bytes.
  EXPECT_EQ(cl.VolumeSize, 10 << 20);
  EXPECT_EQ(cl.PasswordFile, "pw");
  EXPECT_TRUE(cl.AssumeYes && cl.Quiet && cl.NoProgress);
  EXPECT_EQ(cl.Archive, "out.zip");
  ASSERT_EQ(cl.Names.size(), 2u);
  EXPECT_EQ(cl.Names[0].Text, "a");
  EXPECT_EQ(cl.Names[1].Text, "b");
}

TEST(CommandLineParse, ExtractionRulesAndReports) {
  TCommandLine cl = ParseCommandLine({"e", "-aou", "-bb2", "-bt", "-sccUTF-8", "-scsutf-8", "a.zip"});
  EXPECT_EQ(cl.Command, TCommand::ExtractFlat);
  EXPECT_EQ(cl.Overwrite, TOverwrite::RenameNew);
  EXPECT_EQ(cl.ItemLevel, 2);
  EXPECT_TRUE(cl.ShowTimes);
  // A bare -bb means level 1.
  EXPECT_EQ(ParseCommandLine({"x", "-bb", "a.zip"}).ItemLevel, 1);
  // --version replaces the command already read, here l.
  EXPECT_EQ(ParseCommandLine({"l", "--version", "a.zip"}).Command, TCommand::Version);
}

TEST(CommandLineParse, NamesListFilesAndExclusions) {
  TCommandLine cl = ParseCommandLine({"x", "-r", "-xr!*.o", "-x@skip.txt", "-ir-!keep", "a.zip", "docs", "@list.txt",
                                      "--", "@literal"});
  EXPECT_EQ(cl.Recursion, TRecursion::On);
  ASSERT_EQ(cl.Names.size(), 4u);
  EXPECT_EQ(cl.Names[0].Text, "docs");
  EXPECT_TRUE(cl.Names[1].ListFile);
  EXPECT_EQ(cl.Names[1].Text, "list.txt");
  EXPECT_FALSE(cl.Names[2].ListFile);
  EXPECT_EQ(cl.Names[2].Text, "@literal");
  // Names given with -i come after the positional ones, although -ir-!keep stands before the
  // archive on the line. Its r- applies to this name alone and overrides the general -r.
  EXPECT_EQ(cl.Names[3].Text, "keep");
  EXPECT_EQ(cl.Names[3].Recursion, TRecursion::Off);
  ASSERT_EQ(cl.Excluded.size(), 2u);
  EXPECT_EQ(cl.Excluded[0].Recursion, TRecursion::On);
  EXPECT_FALSE(cl.Excluded[0].ListFile);
  EXPECT_TRUE(cl.Excluded[1].ListFile);
  EXPECT_FALSE(cl.Excluded[1].Recursion);
  // A selector needs ! or @ before its text, and the text may not be empty.
  for (const char* bad : {"-x", "-x*.o", "-xq!a", "-r+", "-i!"})
    EXPECT_THROW(ParseCommandLine({"l", bad, "a.zip"}), ECommandLineError) << bad;
}

TEST(CommandLineParse, DoubleDashEndsTheSwitches) {
  // Without the -- the leading dash would make the archive name read as a switch.
  TCommandLine cl = ParseCommandLine({"x", "-oout", "--", "-strange.zip"});
  EXPECT_EQ(cl.Archive, "-strange.zip");
  EXPECT_EQ(cl.OutputDir, "out");
}

TEST(CommandLineParse, BadLinesAreRefused) {
  // Some of these depend on the combination: -p and --password-file each work alone with a, but
  // not together.
  const std::vector<std::vector<std::string>> bad = {
      {"a", "x.zip"}, {"x"}, {"l", "-mx=abc", "x.zip"}, {"l", "-pX", "x.zip"}, {"a", "-p", "--password-file", "f", "x.zip", "a"},
      {"l", "-v1k", "x.zip"}, {"i", "x.zip"}, {"l", "--password-file"}, {"zz"}, {"l", "-ms=sometimes", "x"},
      {"x", "-aoz", "x.zip"}, {"l", "-aoa", "x.zip"}, {"l", "-sccWIN", "x.zip"}, {"x", "-bb4", "x.zip"}};
  for (const auto& args : bad) EXPECT_THROW(ParseCommandLine(args), ECommandLineError) << args.front();
}

TEST(CommandLineParse, SizesTakeBinarySuffixes) {
  const std::pair<const char*, int64_t> cases[] = {
      {"100", 100}, {"100b", 100}, {"1k", 1024}, {"3K", 3072}, {"2m", 2 << 20}, {"1g", int64_t(1) << 30}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseSize(text), value) << text;
  // Zero is refused like a malformed size, and the last value, about 1e20, is beyond what int64_t
  // can hold.
  for (const char* text : {"", "k", "0", "1x", "1kb", "-5", "99999999999999999999"})
    EXPECT_THROW(ParseSize(text), ECommandLineError) << text;
}

TEST(StoredNames, FollowTheSevenZipCommand) {
  // Empty and "." parts are dropped and the folders kept, but an absolute path or one with ".."
  // keeps only its last part: "../up/f.txt" gives "f.txt", not "up/f.txt".
  const std::pair<const char*, const char*> cases[] = {
      {"dir", "dir"},       {"dir/", "dir"},         {"./dir//sub/", "dir/sub"}, {"a/./b.txt", "a/b.txt"},
      {"/abs/path/f", "f"}, {"../up/f.txt", "f.txt"}, {"a/../b", "b"}};
  for (const auto& [path, name] : cases) EXPECT_EQ(StoredName(path), name) << path;
  EXPECT_TRUE(AddsContentsOnly("."));
  EXPECT_TRUE(AddsContentsOnly("dir/."));
  // The last part must be exactly "."; a leading dot is not enough.
  EXPECT_FALSE(AddsContentsOnly("dir/.hidden"));
  EXPECT_FALSE(AddsContentsOnly("dir"));
}

TEST(ListColumns, AttributesAndCRC) {
  EXPECT_EQ(FormatAttributeColumn(0x10), "D....");
  EXPECT_EQ(FormatAttributeColumn(0x21), ".R..A");
  // The upper 16 bits hold the Unix mode, printed after the attribute letters; with no letters to
  // show, as in the setuid case below, no space is left in front.
  EXPECT_EQ(FormatAttributes(0x20 | 0x8000 | (0100644u << 16)), "A -rw-r--r--");
  EXPECT_EQ(FormatAttributes(0x10 | 0x8000 | (040755u << 16)), "D drwxr-xr-x");
  EXPECT_EQ(FormatAttributes(0x8000 | (0104755u << 16)), "-rwsr-xr-x");
  EXPECT_EQ(FormatCRC(0x363A3020u), "363A3020");
  EXPECT_EQ(FormatCRC(0x0000ABCDu), "0000ABCD");
  // A missing CRC stays blank, so it cannot be mistaken for a real value of zero.
  EXPECT_EQ(FormatCRC(std::nullopt), "");
}

TEST(ListColumns, TotalsCountFilesAndFolders) {
  std::vector<TListEntry> entries(3);
  entries[0].Path = "d";
  entries[0].Folder = true;
  entries[1].Path = "d/a";
  entries[1].Size = 10;
  entries[1].PackedSize = 4;
  entries[2].Path = "d/b";
  entries[2].Size = 5;
  entries[2].PackedSize = 5;
  TTextOutput out(-1, true);
  TListWriter writer(out, false);
  for (const TListEntry& e : entries) writer.Add(e);
  writer.Finish();
  // Sizes add up to 10 + 5 = 15 and packed sizes to 4 + 5 = 9. The folder is counted apart from
  // the files, and the column spacing is part of what is checked.
  EXPECT_NE(out.Text().find("          15            9  2 files, 1 folders\n"), std::string::npos) << out.Text();
}

TEST(ProgressLine, ShowsPercentBytesRateAndTimeLeft) {
  // 50 MiB in 10 seconds is 5 MiB/s, so the remaining 50 MiB need another 10 seconds.
  EXPECT_EQ(TProgressMeter::FormatLine(50 << 20, 100 << 20, 10.0), " 50% 50.0 MiB  5.0 MiB/s  0:10 left");
  // With no total and no elapsed time there is nothing to divide by, so percent, rate and time
  // left are all omitted.
  EXPECT_EQ(TProgressMeter::FormatLine(0, 0, 0.0), "0 B");
  EXPECT_EQ(TProgressMeter::FormatLine(100, 100, 1.0), "100% 100 B  100 B/s");
}

}  // namespace
}  // namespace vaz::cli
