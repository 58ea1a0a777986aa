/*
 * Exercises the file helpers on real files in a temporary folder: existence checks, deleting,
 * renaming, moving and copying. The helpers report failure by returning false, so the tests check
 * both the result and what is left on disk. Two rules matter most: links are deleted without
 * touching their targets, and a failed operation leaves existing files as they were.
 */
#include "FileUtils.h"

#include "TempFolder.h"
using vaz::test::TempFolderTest;

#include <sys/stat.h>
#include <unistd.h>

using namespace vaz;

using FileOperationsTest = TempFolderTest;

TEST_F(FileOperationsTest, ExistenceFollowsLinks) {
  WriteText("f", "x");
  ASSERT_TRUE(ForceDirectories(Path("a/b/c/")));
  ASSERT_EQ(symlink("a", Path("dirlink").c_str()), 0);
  ASSERT_EQ(symlink("gone", Path("dangling").c_str()), 0);
  EXPECT_TRUE(FileExists(Path("f")));
  EXPECT_FALSE(FileExists(Path("a")));
  EXPECT_TRUE(DirectoryExists(Path("a/b/c")));
  EXPECT_TRUE(DirectoryExists(Path("dirlink")));
  EXPECT_FALSE(FileExists(Path("dangling")));
  EXPECT_TRUE(IsSymbolicLink(Path("dangling")));
  EXPECT_FALSE(IsSymbolicLink(Path("f")));
  // A folder that already exists counts as success; a path that runs through a regular file can't
  // be created and gives false.
  EXPECT_TRUE(ForceDirectories(Path("a/b")));
  EXPECT_FALSE(ForceDirectories(Path("f/sub")));
  EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(FileOperationsTest, DeletingLinksKeepsTargets) {
  ASSERT_TRUE(ForceDirectories(Path("d")));
  WriteText("d/f", "x");
  ASSERT_EQ(symlink("d", Path("dirlink").c_str()), 0);
  EXPECT_TRUE(DeleteFile(Path("dirlink")));
  EXPECT_TRUE(FileExists(Path("d/f")));
  // DeleteFile refuses folders, and RemoveDir refuses one that still holds a file, so d goes only
  // after d/f is deleted.
  EXPECT_FALSE(DeleteFile(Path("d")));
  EXPECT_FALSE(RemoveDir(Path("d")));
  EXPECT_TRUE(DeleteFile(Path("d/f")));
  EXPECT_TRUE(RemoveDir(Path("d")));
  EXPECT_FALSE(DeleteFile(Path("d/f")));
}

TEST_F(FileOperationsTest, RenameFileNeverReplaces) {
  WriteText("a", "A");
  WriteText("b", "B");
  // The plain POSIX rename would silently replace b, so the refusal has to come from RenameFile
  // itself.
  EXPECT_FALSE(RenameFile(Path("a"), Path("b")));
  EXPECT_EQ(ReadText("a"), "A");
  EXPECT_EQ(ReadText("b"), "B");
  EXPECT_TRUE(RenameFile(Path("a"), Path("c")));
  EXPECT_FALSE(FileExists(Path("a")));
  EXPECT_EQ(ReadText("c"), "A");
  EXPECT_FALSE(RenameFile(Path("none"), Path("d")));
}

TEST_F(FileOperationsTest, MoveFileReplaceReplaces) {
  WriteText("a", "A");
  WriteText("b", "B");
  EXPECT_TRUE(MoveFileReplace(Path("a"), Path("b")));
  EXPECT_FALSE(FileExists(Path("a")));
  EXPECT_EQ(ReadText("b"), "A");
  EXPECT_FALSE(MoveFileReplace(Path("none"), Path("b")));
  EXPECT_EQ(ReadText("b"), "A");
}

TEST_F(FileOperationsTest, CopyFileKeepsModeAndHonoursFailIfExists) {
  WriteText("src", "source");
  // Mode 0640 differs from the usual 0644 of a new file, so finding it on the copy shows that it
  // was taken from the source.
  ASSERT_EQ(chmod(Path("src").c_str(), 0640), 0);
  WriteText("dst", "old");
  EXPECT_FALSE(CopyFile(Path("src"), Path("dst"), true));
  EXPECT_EQ(ReadText("dst"), "old");
  EXPECT_TRUE(CopyFile(Path("src"), Path("dst"), false));
  EXPECT_EQ(ReadText("dst"), "source");
  EXPECT_TRUE(CopyFile(Path("src"), Path("new"), true));
  struct stat st {};
  ASSERT_EQ(stat(Path("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(CopyFile(Path("none"), Path("x"), false));
  // No temporary file stays behind.
  EXPECT_FALSE(FileExists(Path("dst.tmp")));
  EXPECT_FALSE(FileExists(Path("x.tmp")));
}

TEST_F(FileOperationsTest, MoveFileReplaceAcrossFileSystems) {
  // /dev/shm is a separate memory file system on most Linux systems.
  struct stat shm {}, here {};
  // Differing device numbers prove two file systems. Between them a rename fails with EXDEV, so
  // the move can succeed only by copying the data and removing the source.
  if (stat("/dev/shm", &shm) != 0 || stat(Dir.c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  char source[] = "/dev/shm/vaz-move-XXXXXX";
  // mkstemp writes the final name into its argument, which is why source is a modifiable array and
  // serves as the path afterwards.
  const int fd = mkstemp(source);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "moved", 5), 5);
  close(fd);
  WriteText("target", "old");
  EXPECT_TRUE(MoveFileReplace(source, Path("target")));
  EXPECT_EQ(ReadText("target"), "moved");
  EXPECT_FALSE(FileExists(source));
  EXPECT_FALSE(FileExists(Path("target.tmp")));
}
