/*
 * Checks that file attributes are built from a POSIX mode and that file times can be read and set.
 * The attribute word holds the mode in its upper 16 bits and the flags in its lower ones; times
 * are FILETIME values in steps of 100 nanoseconds.
 */
#include "FileAttributes.h"

#include "TempFolder.h"
using vaz::test::TempFolderTest;

#include <sys/stat.h>

using namespace vaz;

using FileAttributesTest = TempFolderTest;

TEST_F(FileAttributesTest, FileFolderAndReadOnlyFile) {
  WriteText("f", "12345");
  // The mode is set explicitly because the one a new file gets depends on the umask of whoever
  // runs the test.
  ASSERT_EQ(chmod(Path("f").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  ASSERT_EQ(chmod(Path("d").c_str(), 0755), 0);
  WriteText("ro", "");
  ASSERT_EQ(chmod(Path("ro").c_str(), 0444), 0);

  TFileAttributeData data;
  ASSERT_TRUE(QueryFileAttributes(Path("f"), data));
  // The upper half 0x81A4 is octal 100644, a regular file with mode 0644; the lower half 0x8020
  // holds the flags.
  EXPECT_EQ(data.Attributes, 0x81A48020u);
  EXPECT_EQ(data.FileSize, 5);
  EXPECT_EQ(data.PosixAttrib, static_cast<uint32_t>(S_IFREG | 0644));
  EXPECT_NE(data.LastWriteTime, 0u);
  EXPECT_NE(data.CreationTime, 0u);

  ASSERT_TRUE(QueryFileAttributes(Path("d"), data));
  // Here 0x41ED is octal 040755, a folder with mode 0755. Its size must be 0, whatever the file
  // system reports for folders.
  EXPECT_EQ(data.Attributes, 0x41ED8010u);
  EXPECT_EQ(data.FileSize, 0);

  ASSERT_TRUE(QueryFileAttributes(Path("ro"), data));
  EXPECT_EQ(data.Attributes, faReadOnly | faArchive | faUnixExtension | ((S_IFREG | 0444u) << 16));

  // Links are followed.
  ASSERT_EQ(symlink("d", Path("link").c_str()), 0);
  ASSERT_TRUE(QueryFileAttributes(Path("link"), data));
  EXPECT_TRUE(data.Attributes & faDirectory);
  EXPECT_FALSE(QueryFileAttributes(Path("none"), data));
}

TEST_F(FileAttributesTest, SetFileTimes) {
  const TFileTime access = kUnixEpochFileTime + 10000000ULL * 1000;
  // One second is 10,000,000 steps, so this is 2000 seconds after 1970 plus 0.12345 seconds; the
  // fraction must survive the round trip.
  const TFileTime write = kUnixEpochFileTime + 10000000ULL * 2000 + 1234500;
  // A missing file is created only when asked.
  EXPECT_FALSE(SetFileTimes(Path("new"), &access, &write, false));
  ASSERT_TRUE(SetFileTimes(Path("new"), &access, &write, true));
  TFileAttributeData data;
  ASSERT_TRUE(QueryFileAttributes(Path("new"), data));
  EXPECT_EQ(data.LastAccessTime, access);
  EXPECT_EQ(data.LastWriteTime, write);
  EXPECT_EQ(data.FileSize, 0);

  // A null time is left alone.
  const TFileTime later = write + 10000000ULL * 60;
  ASSERT_TRUE(SetFileTimes(Path("new"), nullptr, &later, false));
  ASSERT_TRUE(QueryFileAttributes(Path("new"), data));
  EXPECT_EQ(data.LastAccessTime, access);
  EXPECT_EQ(data.LastWriteTime, later);

  // Folders and read-only files take times too.
  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  EXPECT_TRUE(SetFileTimes(Path("d"), nullptr, &write, true));
  ASSERT_TRUE(QueryFileAttributes(Path("d"), data));
  EXPECT_EQ(data.LastWriteTime, write);
}
