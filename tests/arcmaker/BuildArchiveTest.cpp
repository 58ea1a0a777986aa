// The build procedure on its own: which targets take two stages, what the intermediate files
// may and may not touch, and what the folder walk enters.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// The type asked for decides the stages, not what the folder's own name ends with.
TEST_F(Build, FoldersNamedLikeArchivesArePackedLikeAnyFolder) {
  struct TCase {
    const char* Folder;
    const char* Type;
    const char* Inner;  // the tar inside a two-stage archive, or nothing
  };
  const TCase cases[] = {
      {"backup.tar", ".zip", nullptr},
      {"a.tar", ".tar", nullptr},
      {"x.tar.gz", ".7z", nullptr},
      {"photos.tar", ".tgz", "photos.tar.tar"},
      {"old.tgz", ".tar.gz", "old.tgz.tar"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Folder) + c.Type);
    fs::remove_all(output);
    fs::remove_all(temp / "x");
    const std::string folder = temp / c.Folder;
    fs::copy(temp / "src", folder, fs::copy_options::recursive);
    const std::string target = std::string(c.Folder) + c.Type;
    ASSERT_EQ(Run(folder, target), 0);
    EXPECT_EQ(FolderEntries(output), std::set<std::string>{target});
    const std::string archive = output + "/" + target;
    EXPECT_TRUE(SevenZipTests(archive));
    if (!c.Inner) {
      EXPECT_EQ(SevenZipFiles(archive), kSourceFiles);
      continue;
    }
    EXPECT_EQ(SevenZipFiles(archive), std::set<std::string>{c.Inner});
    ASSERT_TRUE(SevenZipExtract(archive, temp / "x"));
    EXPECT_EQ(SevenZipFiles(temp / ("x/" + std::string(c.Inner))), kSourceFiles);
  }
}

// A single file is compressed as it is, whatever its name ends with: its container holds the
// file itself, not a tar of it.
TEST_F(Build, SingleFileGoesIntoItsContainerAsItIs) {
  for (const char* name : {"mydocs.tar", "photos.tgz", "notes.txt"}) {
    for (const char* type : {".gz", ".bz2"}) {
      const std::string target = std::string(name) + type;
      SCOPED_TRACE(target);
      fs::remove_all(output);
      fs::remove_all(temp / "x");
      WriteTextFile(temp / name, std::string("the file ") + name + "\n");
      ASSERT_EQ(Run(temp / name, target), 0);
      EXPECT_EQ(FolderEntries(output), std::set<std::string>{target});
      ASSERT_TRUE(SevenZipExtract(output + "/" + target, temp / "x"));
      EXPECT_EQ(FilesBelow(temp / "x"), std::set<std::string>{name});
      EXPECT_EQ(ReadFile(temp / ("x/" + std::string(name))), std::string("the file ") + name + "\n");
    }
  }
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
  // An entry that cannot be opened when the tar of stage one is written (a socket): it fails.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = temp / "src/socket";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  EXPECT_EQ(Run(temp / "src", "src.tgz"), 1);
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
