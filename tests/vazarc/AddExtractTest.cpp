// What vazarc writes, the 7z command accepts with the same names; what the 7z command writes,
// vazarc extracts byte for byte.
#include <algorithm>
#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

// Tests that run vazarc and the 7z command on the same sample files and let each program judge
// what the other wrote. Parameterized suites cover formats that hold many items, formats that hold
// one stream, and formats that keep permissions, while single tests pin down naming and listing. A
// test builds its input under Dir, makes an archive with one program, then reads it with the other
// and compares names, bytes or modes. Making the archive is mostly an ASSERT, since the checks
// after it mean nothing without one.
struct TFormatCase {
  const char* Extension;
  std::vector<std::string> Settings;
};

// Settings reach only the archives vazarc writes. The tests that start from a 7z archive use the
// extension alone, so the three zip rows give them the same kind of input.
const TFormatCase kMultiItemFormats[] = {
    {"zip", {}},
    {"zip", {"-mx=9", "-mm=Deflate64"}},
    {"zip", {"-mx=0"}},
    {"7z", {}},
    {"7z", {"-mx=1", "-ms=off"}},
    {"tar", {}},
};

class MultiItemFormats : public TVazarcTest, public ::testing::WithParamInterface<TFormatCase> {};

// Compares the lists of names first, then the bytes of each file. An ASSERT in a helper leaves
// only the helper, so a caller would carry on after differing trees; the one caller has this as
// its last step.
void ExpectSameTree(const std::string& expected, const std::string& actual) {
  ASSERT_EQ(TreeOf(expected), TreeOf(actual));
  for (const std::string& name : TreeOf(expected)) {
    // A trailing '/' marks a folder, which has no bytes to read.
    if (name.back() == '/') continue;
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps whole file contents out of the failure
    // message; the name is printed instead.
    EXPECT_TRUE(ReadFile(expected + "/" + name) == ReadFile(actual + "/" + name)) << name;
  }
}

TEST_P(MultiItemFormats, WhatVazarcWritesPassesSevenZipWithTheSameNames) {
  MakeSampleTree("src");
  const std::string archive = std::string("out.") + GetParam().Extension;
  std::vector<std::string> args{"a", "-bsp0"};
  // The settings go before the archive name: the second row gives a -bsp0 -mx=9 -mm=Deflate64
  // out.zip src.
  args.insert(args.end(), GetParam().Settings.begin(), GetParam().Settings.end());
  args.insert(args.end(), {archive, "src"});
  TRunResult add = Vazarc(args);
  ASSERT_EQ(add.ExitCode, 0) << add.Err;
  ASSERT_TRUE(Exists(archive));
  // No temporary file may stay beside the finished archive.
  EXPECT_FALSE(Exists(archive + ".tmp"));

  TRunResult check = SevenZip({"t", archive});
  EXPECT_EQ(check.ExitCode, 0) << check.Out;
  std::vector<std::string> theirs = SltPaths(SevenZip({"l", "-slt", archive}).Out);
  std::vector<std::string> ours = SltPaths(Vazarc({"l", "-slt", archive}).Out);
  // The lists are compared as vectors, so the order of the items counts too.
  EXPECT_EQ(ours, theirs);
  // Two empty lists would also be equal, so a deeply nested file and an empty folder must really
  // be there.
  EXPECT_NE(std::find(ours.begin(), ours.end(), "src/docs/deep/noise.bin"), ours.end());
  EXPECT_NE(std::find(ours.begin(), ours.end(), "src/hollow"), ours.end());
}

TEST_P(MultiItemFormats, WhatSevenZipWritesVazarcExtractsByteForByte) {
  MakeSampleTree("src");
  const std::string archive = std::string("in.") + GetParam().Extension;
  ASSERT_EQ(SevenZip({"a", archive, "src"}).ExitCode, 0);
  TRunResult x = Vazarc({"x", "-bsp0", "-oout", archive});
  ASSERT_EQ(x.ExitCode, 0) << x.Err;
  // The archive holds the names with their leading src, so the tree lands one level below the -o
  // folder.
  ExpectSameTree(Path("src"), Path("out/src"));
}

TEST_P(MultiItemFormats, TestDecodesEverythingAndWritesNothing) {
  MakeSampleTree("src");
  const std::string archive = std::string("in.") + GetParam().Extension;
  ASSERT_EQ(SevenZip({"a", archive, "src"}).ExitCode, 0);
  // Taken after the archive is made, so the archive is in both lists and only what the test
  // command adds or removes can differ.
  std::vector<std::string> before = TreeOf(Dir);
  TRunResult t = Vazarc({"t", archive});
  EXPECT_EQ(t.ExitCode, 0) << t.Err;
  EXPECT_NE(t.Out.find("Everything is Ok"), std::string::npos);
  EXPECT_EQ(TreeOf(Dir), before);
}

// Extensions repeat and test names must be unique, so the row's index is appended: zip0, zip1,
// zip2, 7z3, 7z4, tar5.
INSTANTIATE_TEST_SUITE_P(Formats, MultiItemFormats, ::testing::ValuesIn(kMultiItemFormats),
                         [](const auto& info) { return std::string(info.param.Extension) + std::to_string(info.index); });

class SingleItemFormats : public TVazarcTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SingleItemFormats, OneFileRoundTripsThroughTheSevenZipCommand) {
  const std::string data = SampleBytes(100000, 7, true);
  WriteText("data.txt", data);
  // The archive's name is the file's name plus the extension, so data.txt comes out as data.txt
  // again.
  const std::string archive = std::string("data.txt.") + GetParam();
  ASSERT_EQ(Vazarc({"a", archive, "data.txt"}).ExitCode, 0);
  ASSERT_EQ(SevenZip({"t", archive}).ExitCode, 0);
  // A folder of its own keeps the extracted copy apart from the original data.txt.
  ASSERT_EQ(SevenZip({"x", "-otheirs", archive}).ExitCode, 0);
  EXPECT_TRUE(ReadText("theirs/data.txt") == data);
}

INSTANTIATE_TEST_SUITE_P(Formats, SingleItemFormats, ::testing::Values("gz", "bz2", "xz"));

TEST_F(TVazarcTest, GzipWrittenBySevenZipIsExtracted) {
  const std::string data = SampleBytes(50000, 8, true);
  WriteText("data.txt", data);
  ASSERT_EQ(SevenZip({"a", "data.txt.gz", "data.txt"}).ExitCode, 0);
  TRunResult x = Vazarc({"x", "-oout", "data.txt.gz"});
  ASSERT_EQ(x.ExitCode, 0) << x.Err;
  EXPECT_TRUE(ReadText("out/data.txt") == data);
}

class Permissions : public TVazarcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  static fs::perms ModeOf(const std::string& path) { return fs::status(path).permissions() & fs::perms::mask; }
  // Sets the modes explicitly, because those of a newly written file depend on the umask. With the
  // common umask 022 a new file gets 0644, which matches neither 0755 nor 0600, so an extraction
  // that ignores stored modes is noticed.
  void MakeFiles() {
    WriteText("p/run.sh", "#!/bin/sh\n");
    WriteText("p/secret.key", "k\n");
    fs::permissions(Path("p/run.sh"), fs::perms(0755));
    fs::permissions(Path("p/secret.key"), fs::perms(0600));
  }
  void ExpectModes(const std::string& out) {
    EXPECT_EQ(ModeOf(Path(out + "/p/run.sh")), fs::perms(0755));
    EXPECT_EQ(ModeOf(Path(out + "/p/secret.key")), fs::perms(0600));
  }
};

// Both directions run in one test, with separate archives and output folders, so that neither
// extraction meets the files of the other.
TEST_P(Permissions, SurviveTheWayThroughEitherProgram) {
  MakeFiles();
  const std::string theirs = std::string("theirs.") + GetParam(), ours = std::string("ours.") + GetParam();
  ASSERT_EQ(SevenZip({"a", theirs, "p"}).ExitCode, 0);
  ASSERT_EQ(Vazarc({"x", "-ofrom-7z", theirs}).ExitCode, 0);
  ExpectModes("from-7z");
  ASSERT_EQ(Vazarc({"a", ours, "p"}).ExitCode, 0);
  ASSERT_EQ(SevenZip({"x", "-ofrom-vazarc", ours}).ExitCode, 0);
  ExpectModes("from-vazarc");
}

INSTANTIATE_TEST_SUITE_P(Formats, Permissions, ::testing::Values("zip", "7z", "tar"));

TEST_F(TVazarcTest, DotAddsTheFolderContentsAtTheTop) {
  MakeSampleTree("src");
  for (const char* path : {"src/.", "."}) {
    // "src/." is added from Dir, "." from inside src. The second archive is written one level up,
    // so it lies in Dir like the first and outside the folder being packed.
    const std::string archive = std::string(path) == "." ? "../top2.zip" : "top1.zip";
    TRunResult add = RunProgram({VazarcPath(), "a", archive, path}, std::string(path) == "." ? Path("src") : Dir);
    ASSERT_EQ(add.ExitCode, 0) << add.Err;
  }
  for (const char* archive : {"top1.zip", "top2.zip"}) {
    std::vector<std::string> names = SltPaths(SevenZip({"l", "-slt", archive}).Out);
    // Neither src nor a "." entry may appear: the contents stand at the top, and both spellings
    // give the same list.
    EXPECT_EQ(names, (std::vector<std::string>{"docs", "docs/deep", "docs/deep/noise.bin", "docs/guide.txt",
                                               "empty.txt", "hollow", "readme.txt"}))
        << archive;
  }
}

TEST_F(TVazarcTest, ANameGivenTwiceIsAddedOnce) {
  MakeSampleTree("src");
  // src already brings in everything; the other two arguments repeat a file under a "./" spelling
  // and a whole subfolder. The repeats cost exit code 1, yet the archive is still written.
  TRunResult add = Vazarc({"a", "twice.zip", "src", "./src/readme.txt", "src/docs"});
  EXPECT_EQ(add.ExitCode, 1) << add.Err;
  std::vector<std::string> names = SltPaths(SevenZip({"l", "-slt", "twice.zip"}).Out);
  EXPECT_EQ(std::count(names.begin(), names.end(), "src/readme.txt"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "src/docs/guide.txt"), 1);
  // Eight is src itself plus the four files and three folders below it.
  EXPECT_EQ(names.size(), 8u);
}

TEST_F(TVazarcTest, ListShowsTheTableWithTotals) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", "in.zip", "src"}).ExitCode, 0);
  TRunResult l = Vazarc({"l", "in.zip"});
  ASSERT_EQ(l.ExitCode, 0) << l.Err;
  EXPECT_NE(l.Out.find("   Date      Time    Attr         Size   Compressed  Name"), std::string::npos);
  EXPECT_NE(l.Out.find(" src/docs/guide.txt\n"), std::string::npos);
  // The files are noise.bin, guide.txt, empty.txt and readme.txt; the folders are src, docs,
  // docs/deep and hollow.
  EXPECT_NE(l.Out.find("4 files, 4 folders"), std::string::npos) << l.Out;
  EXPECT_NE(l.Out.find("D...."), std::string::npos);
}

TEST_F(TVazarcTest, TechnicalListingHasEveryLineForEachItem) {
  WriteText("a.txt", "hello\n");
  ASSERT_EQ(SevenZip({"a", "in.zip", "a.txt"}).ExitCode, 0);
  TRunResult l = Vazarc({"l", "-slt", "in.zip"});
  ASSERT_EQ(l.ExitCode, 0) << l.Err;
  // The separator is 12 characters long, ten dashes and two newlines, so the item's text starts
  // right at its "Path = " line.
  const std::string item = l.Out.substr(l.Out.find("\n----------\n") + 12);
  // Size 6 is the five letters of hello and the newline. The packed size is left open, as it
  // depends on how the archive was made.
  EXPECT_NE(item.find("Path = a.txt\nFolder = -\nSize = 6\nPacked Size = "), std::string::npos) << item;
  EXPECT_NE(item.find("\nCRC = 363A3020\nEncrypted = -\nMethod = "), std::string::npos) << item;
  EXPECT_NE(item.find("\nModified = 20"), std::string::npos);
  EXPECT_NE(item.find("\nAttributes = "), std::string::npos);
}

// Info-ZIP's zip stores names in the local character set without the Unicode flag; read in
// the user's locale, they come back as they were written.
TEST_F(TVazarcTest, NamesZippedInTheLocalCharacterSetKeepTheirLetters) {
  const std::vector<std::string> names{"caf\xC3\xA9.txt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"};
  for (const std::string& name : names) WriteText("src/" + name, name + "\n");
  // The locale is fixed for zip here and for vazarc below, so the result does not hang on the
  // locale the tests run in.
  std::vector<std::string> zip{"env", "LC_ALL=C.UTF-8", "sh", "-c", "cd src && zip -q ../n.zip *"};
  ASSERT_EQ(RunProgram(zip, Dir).ExitCode, 0);
  TRunResult listed = RunProgram({"env", "LC_ALL=C.UTF-8", VazarcPath(), "l", "-slt", "n.zip"}, Dir);
  ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
  std::vector<std::string> expected = names;
  // The shell expands * in sorted order, so the expected names are sorted the same way.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SltPaths(listed.Out), expected);
  TRunResult x = RunProgram({"env", "LC_ALL=C.UTF-8", VazarcPath(), "x", "-oout", "n.zip"}, Dir);
  ASSERT_EQ(x.ExitCode, 0) << x.Err;
  for (const std::string& name : names) EXPECT_EQ(ReadText("out/" + name), name + "\n") << name;
}

// The one item of a stream that keeps no name is named after the archive, less the extension
// that says what the stream holds.
TEST_F(TVazarcTest, TheItemOfANamelessStreamIsNamedAfterTheArchive) {
  MakeSampleTree("tree");
  // gzip -n leaves the name out, and xz has no field for one. plain.tar is made from the same
  // unchanged tree, to compare with the unpacked .tgz.
  ASSERT_EQ(RunProgram({"sh", "-c", "tar cf - tree | gzip -n > foo-1.2.3.tgz && tar cf plain.tar tree && "
                                    "printf 'text\\n' | xz > a.b.c.txt.xz"}, Dir).ExitCode, 0);
  // Without -tgzip a .tgz is read as the tar it holds; the one stream is what -t shows.
  for (const auto& [type, archive] : {std::pair{"-tgzip", "foo-1.2.3.tgz"}, std::pair{"-txz", "a.b.c.txt.xz"}}) {
    TRunResult x = Vazarc({"x", type, "-oout", archive});
    EXPECT_EQ(x.ExitCode, 0) << archive << x.Err;
  }
  // The .tgz ending turns into .tar, while .xz is simply dropped; the other dots in both names
  // stay.
  EXPECT_EQ(ReadText("out/foo-1.2.3.tar"), ReadText("plain.tar"));
  EXPECT_EQ(ReadText("out/a.b.c.txt"), "text\n");
}

}  // namespace
}  // namespace vaz::test
