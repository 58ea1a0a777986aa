/*
 * Checks how AddDirectory turns a folder on disk into archive items. The fixture builds a small
 * tree, the tests add it or parts of it with different flags for entering subfolders and for
 * taking files, and Entries turns the resulting items into sorted names that can be compared
 * whole.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "TempFolder.h"
#include "TestArchives.h"

namespace vaz {
namespace {

using test::TTestCompressArchive;

class DirectoryWalkTest : public test::TempFolderTest {
 protected:
  void SetUp() override {
    // The base class has to run first, since the paths below are built on its temporary folder.
    TempFolderTest::SetUp();
    WriteText("root/a.txt", "a");
    WriteText("root/.hidden", "h");
    WriteText("root/sub/b.txt", "b");
    WriteText("root/sub/deeper/c.txt", "c");
    std::filesystem::create_directories(Path("root/empty"));
  }

  // Packed names with a trailing "/" for directories, sorted (the listing order is the file
  // system's).
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Archive->ItemCount(); ++i) {
      TVazCompressionItem& item = Archive->Items(i);
      names.push_back(item.PackedName() + (item.Directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<TTestCompressArchive> Archive = ClassOf<TTestCompressArchive>().Create(nullptr, 0, false);
};

TEST_F(DirectoryWalkTest, WholeTreeWithFiles) {
  Archive->AddFile("first", Path("root/a.txt"));
  // The return value is the index of the folder's own item: first already holds 0, so pk gets 1.
  EXPECT_EQ(Archive->AddDirectory("pk", Path("root"), true, true), 1);
  EXPECT_EQ(Archive->Items(1).PackedName(), "pk");  // the root comes first
  EXPECT_EQ(Archive->Items(1).FileName(), Path("root/"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"first", "pk/", "pk/.hidden", "pk/a.txt", "pk/empty/", "pk/sub/",
                                                 "pk/sub/b.txt", "pk/sub/deeper/", "pk/sub/deeper/c.txt"}));
  for (int32_t i = 1; i < Archive->ItemCount(); ++i)
    EXPECT_TRUE(Archive->Items(i).ValidProperties().Contains(ipFileName)) << i;
}

TEST_F(DirectoryWalkTest, TreeOfDirectoriesOnly) {
  Archive->AddDirectory("pk", Path("root/"), true, false);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"pk/", "pk/empty/", "pk/sub/", "pk/sub/deeper/"}));
}

TEST_F(DirectoryWalkTest, OneDirectoryWithItsFiles) {
  EXPECT_EQ(Archive->AddDirectory("pk", Path("root"), false, true), 0);
  // Without descent the subfolders are left out entirely, not listed as empty ones.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"pk/", "pk/.hidden", "pk/a.txt"}));
}

TEST_F(DirectoryWalkTest, EmptyDirNameAddsOneNamelessDirectory) {
  // An empty folder name means no folder on disk, so nothing is walked, not even the working
  // folder.
  EXPECT_EQ(Archive->AddDirectory("d", "", true, true), 0);
  ASSERT_EQ(Archive->ItemCount(), 1);
  EXPECT_TRUE(Archive->Items(0).Directory());
  EXPECT_EQ(Archive->Items(0).FileName(), "");
}

TEST_F(DirectoryWalkTest, EmptyPackedNameGivesNamesFromTheArchiveRoot) {
  Archive->AddDirectory("", Path("root/sub"), true, true);
  // The walked folder itself gets no item, as its name would be empty, and the names below it
  // start without a slash.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b.txt", "deeper/", "deeper/c.txt"}));
}

TEST_F(DirectoryWalkTest, LinksToDirectoriesAreNotEntered) {
  // A loop back to the root, and a link out of the tree.
  ASSERT_EQ(symlink("..", Path("root/sub/loop").c_str()), 0);
  WriteText("outside/secret.txt", "s");
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("root/out").c_str()), 0);
  Archive->AddDirectory("pk", Path("root"), true, true);
  const std::vector<std::string> entries = Entries();
  // Neither link appears, not even as a file; entering loop would lead back to root without end.
  EXPECT_EQ(entries, (std::vector<std::string>{"pk/", "pk/.hidden", "pk/a.txt", "pk/empty/", "pk/sub/",
                                               "pk/sub/b.txt", "pk/sub/deeper/", "pk/sub/deeper/c.txt"}));
}

TEST_F(DirectoryWalkTest, RelativeDirectoryName) {
  const std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(chdir(Dir.c_str()), 0);
  Archive->AddDirectory("pk", "./root/sub", true, true);
  // The working folder belongs to the whole process, so it is put back before the results are
  // checked. Entries reads only the stored items and does not depend on it.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"pk/", "pk/b.txt", "pk/deeper/", "pk/deeper/c.txt"}));
}

}  // namespace
}  // namespace vaz
