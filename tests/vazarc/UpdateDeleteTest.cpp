// Updating keeps what an archive holds and replaces items of the same name; deleting a
// folder's name takes everything below it. The result is always a valid archive.
#include <chrono>
#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

class Updates : public TVazarcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Archive() const { return std::string("base.") + GetParam(); }
};

TEST_P(Updates, AddingToAnArchiveKeepsItsItemsAndReplacesSameNames) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", Archive(), "src"}).ExitCode, 0);
  WriteText("src/readme.txt", "a new text\n");
  WriteText("extra.txt", "extra\n");
  TRunResult add = Vazarc({"a", Archive(), "src/readme.txt", "extra.txt"});
  ASSERT_EQ(add.ExitCode, 0) << add.Err;
  EXPECT_FALSE(Exists(Archive() + ".tmp"));

  ASSERT_EQ(SevenZip({"t", Archive()}).ExitCode, 0);
  std::vector<std::string> names = SltPaths(SevenZip({"l", "-slt", Archive()}).Out);
  EXPECT_EQ(names, (std::vector<std::string>{"extra.txt", "src", "src/docs", "src/docs/deep", "src/docs/deep/noise.bin",
                                             "src/docs/guide.txt", "src/empty.txt", "src/hollow", "src/readme.txt"}));
  ASSERT_EQ(SevenZip({"x", "-oout", Archive()}).ExitCode, 0);
  EXPECT_EQ(ReadText("out/src/readme.txt"), "a new text\n");
  EXPECT_TRUE(ReadText("out/src/docs/guide.txt") == ReadText("src/docs/guide.txt"));
}

TEST_P(Updates, DeletingAFolderNameTakesWhatLiesBelowIt) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", Archive(), "src"}).ExitCode, 0);
  TRunResult d = Vazarc({"d", Archive(), "src/docs", "src/empty.txt"});
  ASSERT_EQ(d.ExitCode, 0) << d.Err;
  ASSERT_EQ(SevenZip({"t", Archive()}).ExitCode, 0);
  EXPECT_EQ(SltPaths(SevenZip({"l", "-slt", Archive()}).Out),
            (std::vector<std::string>{"src", "src/hollow", "src/readme.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, Updates, ::testing::Values("zip", "7z", "tar"));

TEST_F(TVazarcTest, DeletingBelowAFolderWithoutItsOwnItem) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", "flat.zip", "src/docs/guide.txt", "src/readme.txt"}).ExitCode, 0);
  ASSERT_EQ(Vazarc({"d", "flat.zip", "src/docs"}).ExitCode, 0);
  EXPECT_EQ(SltPaths(SevenZip({"l", "-slt", "flat.zip"}).Out), (std::vector<std::string>{"src/readme.txt"}));
}

TEST_F(TVazarcTest, DeletingANameTheArchiveLacksLeavesItUntouched) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", "base.zip", "src"}).ExitCode, 0);
  const std::string before = ReadText("base.zip");
  TRunResult d = Vazarc({"d", "base.zip", "src/nothing"});
  EXPECT_EQ(d.ExitCode, 1);
  EXPECT_NE(d.Err.find("src/nothing"), std::string::npos);
  EXPECT_TRUE(ReadText("base.zip") == before);
}

}  // namespace
}  // namespace vaz::test

namespace vaz::test {
namespace {

// u adds what is new or newer than its item and keeps the rest, as the 7z command's u does.
TEST_P(Updates, UpdateTakesOnlyNewerFiles) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", Archive(), "src"}).ExitCode, 0);
  std::filesystem::copy_file(Path(Archive()), Path("ours." + std::string(GetParam())));
  WriteText("src/readme.txt", "newer\n");
  WriteText("src/docs/guide.txt", "changed, but dated back\n");
  WriteText("src/added.txt", "new\n");
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(Path("src/docs/guide.txt"), past);
  const auto future = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
  std::filesystem::last_write_time(Path("src/readme.txt"), future);
  const std::string ours = "ours." + std::string(GetParam());
  const TRunResult seven = SevenZip({"u", Archive(), "src"}), vazarc = Vazarc({"u", ours, "src"});
  EXPECT_EQ(vazarc.ExitCode, seven.ExitCode) << vazarc.Err;
  ASSERT_EQ(SevenZip({"x", "-oout7", Archive()}).ExitCode, 0);
  ASSERT_EQ(SevenZip({"x", "-ooutv", ours}).ExitCode, 0);
  EXPECT_EQ(FilesOf("outv"), FilesOf("out7"));
  EXPECT_EQ(ReadText("outv/src/readme.txt"), "newer\n");
  EXPECT_NE(ReadText("outv/src/docs/guide.txt"), "changed, but dated back\n");
}

}  // namespace
}  // namespace vaz::test
