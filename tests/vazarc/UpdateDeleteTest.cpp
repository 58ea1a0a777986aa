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


// The -u rules: on the same archive and the same changes on disk (a file newer than its item,
// one changed but dated back, one new, one gone, one left as it was, and an item no name
// takes), vazarc and the 7z command keep, pack and leave out the same items.
struct TRuleRow {
  std::vector<std::string> Switches;
  const char* Command = "u";
  bool Refused = false;  // exit 7 with the reason, the archive left as it was
};

const TRuleRow kRuleRows[] = {
    {{}, "u"},
    {{}, "a"},
    {{"-uq0"}, "u"},
    {{"-up0q0"}, "a"},
    {{"-ux2"}, "u"},
    {{"-ur0"}, "a"},
    {{"-uy0"}, "a"},
    {{"-uz0"}, "u"},
    {{"-up0q0r2x1y2z1w2"}, "u"},
    {{"-up1q1r0x1y2z1w2"}, "a"},
    // The engine writes no anti-items, and an update over the archive it read, not beside it.
    {{"-uq3"}, "u", true},
    {{"-u-"}, "a", true},
    {{"-up0q0r2x2y2z0w2!new.zip"}, "u", true},
    {{"-up2"}, "u", true},
};

class UpdateRules : public TVazarcTest, public ::testing::WithParamInterface<std::tuple<TRuleRow, const char*>> {};

TEST_P(UpdateRules, KeepPackAndLeaveOutWhatTheSevenZipCommandDoes) {
  const auto& [row, format] = GetParam();
  const std::string reference = std::string("ref.") + format, ours = std::string("ours.") + format;
  MakeSampleTree("src");
  WriteText("other.txt", "named by no argument\n");
  ASSERT_EQ(SevenZip({"a", reference, "src", "other.txt"}).ExitCode, 0);
  std::filesystem::copy_file(Path(reference), Path(ours));
  const std::string before = ReadText(ours);
  WriteText("src/readme.txt", "newer\n");
  std::filesystem::last_write_time(Path("src/readme.txt"),
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  WriteText("src/docs/guide.txt", "changed, but dated back\n");
  std::filesystem::last_write_time(Path("src/docs/guide.txt"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  WriteText("src/added.txt", "new\n");
  std::filesystem::remove(Path("src/empty.txt"));
  std::vector<std::string> args{row.Command};
  args.insert(args.end(), row.Switches.begin(), row.Switches.end());
  const TRunResult vazarc = Vazarc([&] { auto a = args; a.push_back(ours); a.push_back("src"); return a; }());
  if (row.Refused) {
    EXPECT_EQ(vazarc.ExitCode, 7) << vazarc.Err;
    EXPECT_NE(vazarc.Err.find("not offered"), std::string::npos) << vazarc.Err;
    EXPECT_EQ(ReadText(ours), before);
    return;
  }
  const TRunResult seven = SevenZip([&] { auto a = args; a.push_back(reference); a.push_back("src"); return a; }());
  EXPECT_EQ(vazarc.ExitCode, seven.ExitCode) << vazarc.Err;
  ASSERT_EQ(SevenZip({"x", "-oout7", reference}).ExitCode, 0);
  ASSERT_EQ(SevenZip({"x", "-ooutv", ours}).ExitCode, 0);
  EXPECT_EQ(FilesOf("outv"), FilesOf("out7"));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UpdateRules,
                         ::testing::Combine(::testing::ValuesIn(kRuleRows), ::testing::Values("zip", "7z", "tar")),
                         [](const auto& info) {
                           return std::to_string(info.index / 3) + "_" + std::get<1>(info.param);
                         });

}  // namespace
}  // namespace vaz::test
