// The build procedure on its own: which targets take two stages, what the intermediate files
// may and may not touch, and what the folder walk enters.
#include <gtest/gtest.h>

#include <filesystem>

#include "FormTestSupport.h"
#include "arcmaker/Unit1.h"

namespace vaz {
namespace {

namespace fs = std::filesystem;

class Build : public ::testing::Test {
 protected:
  Build() {
    WriteTextFile(temp / "src/a.txt", "alpha\n");
    WriteTextFile(temp / "src/sub/b.txt", "beta\n");
  }
  int32_t Run(const std::string& source, const std::string& targetName) {
    return form.BuildArchive(source, output + "/" + targetName, "", nullptr);
  }

  TTempFolder temp;
  const std::string output = temp / "Temp";
  TForm1 form;
};

const std::set<std::string> kSourceFiles{"a.txt", "sub/b.txt"};

TEST_F(Build, DottedNameWithTarIsOneStage) {
  fs::rename(temp / "src", temp / "photos.old");
  ASSERT_EQ(Run(temp / "photos.old", "photos.old.tar"), 0);
  EXPECT_EQ(FolderEntries(output), std::set<std::string>{"photos.old.tar"});
  EXPECT_EQ(SevenZipFiles(output + "/photos.old.tar"), kSourceFiles);
}

TEST_F(Build, FolderNamedLikeATarGivesTwoStages) {
  fs::rename(temp / "src", temp / "old.tar");
  ASSERT_EQ(Run(temp / "old.tar", "old.tar.zip"), 0);
  EXPECT_EQ(FolderEntries(output), std::set<std::string>{"old.tar.zip"});
  EXPECT_EQ(SevenZipFiles(output + "/old.tar.zip"), std::set<std::string>{"old.tar"});
  ASSERT_TRUE(SevenZipExtract(output + "/old.tar.zip", temp / "x"));
  EXPECT_EQ(SevenZipFiles(temp / "x/old.tar"), kSourceFiles);
}

TEST_F(Build, SingleTarFileWithGzGivesATarHoldingIt) {
  WriteTextFile(temp / "a.tar", "not really a tar\n");
  ASSERT_EQ(Run(temp / "a.tar", "a.tar.gz"), 0);
  EXPECT_EQ(FolderEntries(output), std::set<std::string>{"a.tar.gz"});
  ASSERT_TRUE(SevenZipExtract(output + "/a.tar.gz", temp / "x"));
  EXPECT_EQ(SevenZipFiles(temp / "x/a.tar"), std::set<std::string>{"a.tar"});
}

TEST_F(Build, NamesNoClassWritesAreUnsupported) {
  for (const char* target : {"src", "src.rar", "src.tar.rar"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Run(temp / "src", target), -1);
    EXPECT_TRUE(FolderEntries(output).empty());
  }
}

TEST_F(Build, EmptyFolderGivesAnEmptyArchive) {
  fs::create_directories(temp / "nothing");
  ASSERT_EQ(Run(temp / "nothing", "nothing.zip"), 0);
  EXPECT_TRUE(SevenZipTests(output + "/nothing.zip"));
  EXPECT_TRUE(SevenZipFiles(output + "/nothing.zip").empty());
}

TEST_F(Build, FailedFirstStageLeavesNothing) {
  EXPECT_EQ(Run(temp / "missing.txt", "missing.txt.tgz"), 1);
  EXPECT_TRUE(FolderEntries(output).empty());
}

// Files that happen to have the intermediate names stay as they are.
TEST_F(Build, IntermediateFilesNeverTakeExistingNames) {
  WriteTextFile(output + "/src.tar", "an earlier job's tar\n");
  WriteTextFile(output + "/src.gz", "somebody's gzip\n");
  ASSERT_EQ(Run(temp / "src", "src.tar.gz"), 0);
  EXPECT_EQ(ReadFile(output + "/src.tar"), "an earlier job's tar\n");
  EXPECT_EQ(ReadFile(output + "/src.gz"), "somebody's gzip\n");
  EXPECT_EQ(FolderEntries(output), (std::set<std::string>{"src.tar", "src.gz", "src.tar.gz"}));
  // The item keeps the name of the tar as designed.
  EXPECT_EQ(SevenZipFiles(output + "/src.tar.gz"), std::set<std::string>{"src.tar"});
  ASSERT_TRUE(SevenZipExtract(output + "/src.tar.gz", temp / "x"));
  EXPECT_EQ(SevenZipFiles(temp / "x/src.tar"), kSourceFiles);
}

TEST_F(Build, ChosenFileBesideTheTargetIsKept) {
  WriteTextFile(output + "/backup.tar", "the chosen file\n");
  ASSERT_EQ(Run(output + "/backup.tar", "backup.tar.gz"), 0);
  EXPECT_EQ(ReadFile(output + "/backup.tar"), "the chosen file\n");
  EXPECT_EQ(FolderEntries(output), (std::set<std::string>{"backup.tar", "backup.tar.gz"}));
}

// A second job for the same source replaces the final file, two-stage or not.
TEST_F(Build, RepeatedJobReplacesTheFinalFile) {
  for (const char* target : {"src.zip", "src.tgz", "src.tar.gz", "src.tbz2"}) {
    SCOPED_TRACE(target);
    fs::remove(temp / "src/new.txt");
    ASSERT_EQ(Run(temp / "src", target), 0);
    WriteTextFile(temp / "src/new.txt", "added later\n");
    ASSERT_EQ(Run(temp / "src", target), 0);
    const std::string archive = output + "/" + target;
    std::set<std::string> files = SevenZipFiles(archive);
    if (std::string(target) != "src.zip") {
      ASSERT_TRUE(SevenZipExtract(archive, temp / target));
      files = SevenZipFiles(temp / (std::string(target) + "/src.tar"));
    }
    EXPECT_EQ(files, (std::set<std::string>{"a.txt", "sub/b.txt", "new.txt"}));
  }
  EXPECT_EQ(FolderEntries(output), (std::set<std::string>{"src.zip", "src.tgz", "src.tar.gz", "src.tbz2"}));
}

TEST_F(Build, LinkedFoldersAreNotEntered) {
  WriteTextFile(temp / "elsewhere/outside.txt", "not below the chosen folder\n");
  fs::create_directory_symlink(temp / "elsewhere", temp / "src/link");
  fs::create_directory_symlink(temp / "src", temp / "src/sub/loop");
  ASSERT_EQ(Run(temp / "src", "src.zip"), 0);
  EXPECT_EQ(SevenZipFiles(output + "/src.zip"), kSourceFiles);
}

}  // namespace
}  // namespace vaz
