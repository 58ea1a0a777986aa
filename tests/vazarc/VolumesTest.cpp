// Multi-volume archives: NAME.001, NAME.002 ... written by vazarc and read by the 7z command,
// and the other way round; a .001 without a format in its name is a plain split file.
#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

// Each TEST_P below runs once per format name given at the instantiation, which also serves as the
// archive's extension.
class Volumes : public TVazarcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Archive() const { return std::string("set.") + GetParam(); }
  void ExpectExtractedTree(const std::string& out) {
    // Contents are compared inside EXPECT_TRUE so that a mismatch prints the file's name, not
    // 70000 bytes of noise. The empty folder is not looked at.
    for (const char* name : {"readme.txt", "docs/guide.txt", "docs/deep/noise.bin", "empty.txt"})
      EXPECT_TRUE(ReadText(out + "/src/" + name) == ReadText(std::string("src/") + name)) << name;
  }
};

TEST_P(Volumes, VazarcWritesVolumesTheSevenZipCommandReads) {
  MakeSampleTree("src");
  TRunResult add = Vazarc({"a", "-v20k", Archive(), "src"});
  ASSERT_EQ(add.ExitCode, 0) << add.Err;
  // With -v the bare name must stay unused; only numbered files appear.
  EXPECT_FALSE(Exists(Archive()));
  ASSERT_TRUE(Exists(Archive() + ".001"));
  // The 70000 noise bytes alone need more than three volumes of 20480 bytes (61440), so .003
  // exists however well the texts compress.
  ASSERT_TRUE(Exists(Archive() + ".003"));
  EXPECT_LE(fs::file_size(Path(Archive() + ".001")), 20u * 1024);

  TRunResult check = SevenZip({"t", Archive() + ".001"});
  EXPECT_EQ(check.ExitCode, 0) << check.Out;
  ASSERT_EQ(SevenZip({"x", "-otheirs", Archive() + ".001"}).ExitCode, 0);
  ExpectExtractedTree("theirs");
}

TEST_P(Volumes, VolumesOfTheSevenZipCommandAreReadAsOneArchive) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", "-v20k", Archive(), "src"}).ExitCode, 0);
  ASSERT_TRUE(Exists(Archive() + ".002"));
  TRunResult l = Vazarc({"l", "-slt", Archive() + ".001"});
  ASSERT_EQ(l.ExitCode, 0) << l.Err;
  // Both lists come sorted, so the two programs may list the items in different orders.
  EXPECT_EQ(SltPaths(l.Out), SltPaths(SevenZip({"l", "-slt", Archive() + ".001"}).Out));
  TRunResult x = Vazarc({"x", "-oours", Archive() + ".001"});
  ASSERT_EQ(x.ExitCode, 0) << x.Err;
  ExpectExtractedTree("ours");
}

INSTANTIATE_TEST_SUITE_P(Formats, Volumes, ::testing::Values("7z", "zip", "tar"));

TEST_F(TVazarcTest, PlainNumberedPartsJoinIntoOneFile) {
  const std::string data = SampleBytes(50000, 4, false);
  WriteText("blob.001", data.substr(0, 20000));
  WriteText("blob.002", data.substr(20000, 20000));
  // The parts hold 20000, 20000 and 10000 bytes; the unequal last one shows that the join does not
  // rely on a fixed part size.
  WriteText("blob.003", data.substr(40000));
  TRunResult x = Vazarc({"x", "-oout", "blob.001"});
  ASSERT_EQ(x.ExitCode, 0) << x.Err;
  EXPECT_TRUE(ReadText("out/blob") == data);
}

TEST_F(TVazarcTest, VolumeSizeNeedsAValidSize) {
  WriteText("a.txt", "a");
  // In turn: no size, zero, an unknown unit, a unit without a number, and a letter after a valid
  // unit.
  for (const char* bad : {"-v", "-v0", "-v12q", "-vk", "-v10kb"}) {
    TRunResult r = Vazarc({"a", bad, "x.7z", "a.txt"});
    EXPECT_EQ(r.ExitCode, 7) << bad;
  }
  EXPECT_FALSE(Exists("x.7z.001"));
}

}  // namespace
}  // namespace vaz::test
