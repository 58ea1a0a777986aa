// Bad archives, names that lead outside the destination and files in the way end with a
// clear message and the documented exit code, never with a crash or a stray file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

// Tests that give vazarc damaged, missing or awkward input and check three things: the exit code,
// what the error output names, and which files exist afterwards. Code 2 is expected when an
// archive cannot be opened or an item is corrupt, and code 1 when something was left out but the
// rest was done. The tests for corrupt and truncated archives start from the same stored zip, made
// by 7z, and damage it before vazarc sees it.
class BadInput : public TVazarcTest {
 protected:
  // A stored zip, so that flipping a byte of the data is a CRC error, not a decoder failure.
  void MakeStoredZip() {
    // Two items, so that one can be damaged while the other must still come out.
    WriteText("data/a.txt", SampleBytes(40000, 21, true));
    WriteText("data/b.txt", SampleBytes(40000, 22, true));
    ASSERT_EQ(SevenZip({"a", "-mx=0", "stored.zip", "data"}).ExitCode, 0);
  }
  // Changes one byte in place; opening for both reading and writing keeps the rest of the file.
  // XOR with a value other than zero always gives a different byte, for example 0x61 becomes 0x34.
  void FlipByteAt(const std::string& file, std::streamoff offset) {
    std::fstream f(Path(file), std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(offset);
    char c;
    f.get(c);
    // Reading moved the position one byte on, and a file stream needs a seek between a read and a
    // write.
    f.seekp(offset);
    f.put(static_cast<char>(c ^ 0x55));
  }
};

TEST_F(BadInput, AFileThatIsNoArchiveIsAFatalError) {
  WriteText("fake.zip", SampleBytes(5000, 3, false));
  for (const char* command : {"l", "x", "t"}) {
    TRunResult r = Vazarc({command, "fake.zip"});
    EXPECT_EQ(r.ExitCode, 2) << command << r.Err;
    EXPECT_NE(r.Err.find("fake.zip"), std::string::npos) << r.Err;
  }
}

TEST_F(BadInput, AMissingArchiveIsAFatalError) {
  for (const char* command : {"l", "x", "t", "d"}) {
    std::vector<std::string> args{command, "absent.zip"};
    // The d command also takes the name of an item to delete.
    if (std::string(command) == "d") args.push_back("a");
    TRunResult r = Vazarc(args);
    EXPECT_EQ(r.ExitCode, 2) << command;
    EXPECT_NE(r.Err.find("absent.zip"), std::string::npos) << r.Err;
  }
  // A failed command, d included, must not leave a new archive behind.
  EXPECT_FALSE(Exists("absent.zip"));
}

// The catalogue only writes xz; the library's own xz class reads it.
TEST_F(BadInput, AFormatTheCatalogueOnlyWritesIsReadThroughTheLibrary) {
  WriteText("a.txt", "a\n");
  ASSERT_EQ(SevenZip({"a", "a.txt.xz", "a.txt"}).ExitCode, 0);
  TRunResult r = Vazarc({"x", "-oout", "a.txt.xz"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadText("out/a.txt"), "a\n");
}

TEST_F(BadInput, ACorruptItemIsReportedAndTheOthersAreDone) {
  MakeStoredZip();
  const std::string zip = ReadText("stored.zip");
  // Looks for a word of the sample text, which -mx=0 leaves readable in the archive, and goes 100
  // bytes further to hit an item's data, not its header.
  FlipByteAt("stored.zip", static_cast<std::streamoff>(zip.find("archive") + 100));
  TRunResult t = Vazarc({"t", "stored.zip"});
  EXPECT_EQ(t.ExitCode, 2) << t.Err;
  EXPECT_NE(t.Err.find("CRC error"), std::string::npos) << t.Err;

  TRunResult x = Vazarc({"x", "-oout", "stored.zip"});
  EXPECT_EQ(x.ExitCode, 2) << x.Err;
  // Exactly one of the two may exist: the intact item is extracted and the corrupt one is not left
  // behind. Which one was hit does not matter here.
  EXPECT_TRUE(Exists("out/data/b.txt") != Exists("out/data/a.txt"));
}

TEST_F(BadInput, ATruncatedArchiveFailsWithoutACrash) {
  MakeStoredZip();
  for (double part : {0.3, 0.6, 0.95}) {
    fs::copy_file(Path("stored.zip"), Path("cut.zip"), fs::copy_options::overwrite_existing);
    // Each cut is measured from the intact archive, so the parts do not multiply. A zip keeps its
    // directory at the end, so even the cut to 95 percent loses the end of it.
    fs::resize_file(Path("cut.zip"), static_cast<uintmax_t>(static_cast<double>(fs::file_size(Path("stored.zip"))) * part));
    for (const char* command : {"l", "t", "x"}) {
      // -y because files extracted in an earlier round may already be in the way.
      TRunResult r = Vazarc({command, "-y", "cut.zip"});
      // How much can be saved depends on the cut, so each of the three ordinary codes will do; any
      // other code fails.
      EXPECT_TRUE(r.ExitCode == 1 || r.ExitCode == 2 || r.ExitCode == 0) << command << " " << part << r.Err;
    }
  }
}

TEST_F(BadInput, AnExistingFileIsKeptUnlessYesIsGiven) {
  WriteText("a.txt", "from the archive\n");
  ASSERT_EQ(SevenZip({"a", "in.zip", "a.txt"}).ExitCode, 0);
  // Put in place before extraction with different text, so the content shows which of the two
  // files survived.
  WriteText("out/a.txt", "mine\n");
  TRunResult kept = Vazarc({"x", "-oout", "in.zip"});
  EXPECT_EQ(kept.ExitCode, 1);
  EXPECT_NE(kept.Err.find("a.txt"), std::string::npos);
  EXPECT_EQ(ReadText("out/a.txt"), "mine\n");
  TRunResult replaced = Vazarc({"x", "-y", "-oout", "in.zip"});
  EXPECT_EQ(replaced.ExitCode, 0) << replaced.Err;
  EXPECT_EQ(ReadText("out/a.txt"), "from the archive\n");
}

// A pipe is no file to pack (reading it would block); a link that leads nowhere is stored as
// the link it is, unless links are followed: then it has nothing to give.
TEST_F(BadInput, EntriesThatCannotBeReadAreLeftOutWithAWarning) {
  WriteText("src/fine.txt", "fine\n");
  fs::create_symlink("nowhere", Path("src/dangling"));
  // A pipe without a writer would block whoever opens it for reading, so the add must recognise it
  // by its type.
  ASSERT_EQ(mkfifo(Path("src/pipe").c_str(), 0600), 0);
  TRunResult add = Vazarc({"a", "out.zip", "src"});
  EXPECT_EQ(add.ExitCode, 1) << add.Err;
  // The dangling link must not be mentioned in this run, since it is stored as a link and its
  // target is not needed.
  EXPECT_EQ(add.Err.find("src/dangling"), std::string::npos) << add.Err;
  EXPECT_NE(add.Err.find("src/pipe"), std::string::npos) << add.Err;
  ASSERT_EQ(SevenZip({"t", "out.zip"}).ExitCode, 0);
  EXPECT_EQ(SltPaths(SevenZip({"l", "-slt", "out.zip"}).Out),
            (std::vector<std::string>{"src", "src/dangling", "src/fine.txt"}));
  TRunResult followed = Vazarc({"a", "--dereference", "followed.zip", "src"});
  EXPECT_EQ(followed.ExitCode, 1) << followed.Err;
  EXPECT_NE(followed.Err.find("src/dangling"), std::string::npos) << followed.Err;
  // With links followed, neither the link nor the pipe is in the archive, but the ordinary file
  // still is.
  EXPECT_EQ(SltPaths(SevenZip({"l", "-slt", "followed.zip"}).Out), (std::vector<std::string>{"src", "src/fine.txt"}));
}

TEST_F(BadInput, NamesLeadingOutsideTheDestinationAreRefusedAndReported) {
  const char* script = R"(
import zipfile
with zipfile.ZipFile('evil.zip', 'w') as z:
    z.writestr('../escaped.txt', 'x')
    z.writestr('/absolute.txt', 'x')
    z.writestr('deep/../../climbed.txt', 'x')
    z.writestr('fine/ok.txt', 'ok')
)";
  WriteText("make.py", script);
  ASSERT_EQ(RunProgram({"python3", "make.py"}, Dir).ExitCode, 0);
  fs::create_directories(Path("dest/out"));
  // Runs from dest and extracts one level deeper, so a name that climbs one level out of the
  // destination would land in dest, still inside the test's folder: out/deep/../../climbed.txt is
  // dest/climbed.txt.
  TRunResult x = RunProgram({VazarcPath(), "x", "-oout", "../evil.zip"}, Path("dest"));
  EXPECT_EQ(x.ExitCode, 1) << x.Err;
  EXPECT_EQ(ReadText("dest/out/fine/ok.txt"), "ok");
  // The whole tree is compared, so an escaped file in dest would show, and so would a deep folder
  // made on the way to a refused name.
  EXPECT_EQ(TreeOf(Path("dest")), (std::vector<std::string>{"out/", "out/fine/", "out/fine/ok.txt"}));
  // These look one level above dest, in case a name was resolved against another folder.
  EXPECT_FALSE(Exists("escaped.txt"));
  EXPECT_FALSE(Exists("climbed.txt"));
  EXPECT_FALSE(std::filesystem::exists("/absolute.txt"));
  for (const char* name : {"../escaped.txt", "deep/../../climbed.txt"})
    EXPECT_NE(x.Err.find(name), std::string::npos) << name << "\n" << x.Err;
}

}  // namespace
}  // namespace vaz::test
