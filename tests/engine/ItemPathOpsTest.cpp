/*
 * Checks the helpers that take a packed path apart and the opening of file streams by access mode.
 * The path test is a plain text table. The stream tests work in a temporary folder and cover what
 * a mode permits on an existing file, what it does about a missing one, and which failures give
 * null rather than an exception.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "ItemPathOps.h"
#include <vazarchive/platform/Errors.h>

namespace vaz {
namespace {

// A dot counts only within the last component: in "a.b;c" the name is "c" without an extension, so
// ".x" is appended. A lone final dot is itself the extension, which turns "name." into "name.x".
TEST(ItemPathOps, ComponentsEndAtSlashAndSemicolon) {
  struct Case {
    const char* path;
    const char* ext;
    const char* name;
    const char* changed;  // extension replaced by ".x"
  };
  const Case cases[] = {
      {"dir/file.tar.gz", ".gz", "file.tar.gz", "dir/file.tar.x"},
      {"dir.d/file", "", "file", "dir.d/file.x"},
      {"a;b.c", ".c", "b.c", "a;b.x"},
      {"a.b;c", "", "c", "a.b;c.x"},
      {"x;y", "", "y", "x;y.x"},
      {"name.", ".", "name.", "name.x"},
      {"plain", "", "plain", "plain.x"},
      {"", "", "", ".x"},
      {"dir/", "", "", "dir/.x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractPackedExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ExtractPackedName(c.path), c.name) << c.path;
    EXPECT_EQ(ChangePackedExt(c.path, ".x"), c.changed) << c.path;
  }
  EXPECT_EQ(ChangePackedExt("data.tar.gz", ""), "data.tar");
}

class OpenAccessStreamTest : public test::TempFolderTest {};

TEST_F(OpenAccessStreamTest, EachModeOnAnExistingFile) {
  struct Case {
    TVazStreamAccess access;
    bool canRead;
    bool canWrite;
    bool truncates;
  };
  const Case cases[] = {
      {saCreate, true, true, true},
      {saReadOnly, true, false, false},
      {saReadOnlyDenyNone, true, false, false},
      {saWriteOnly, false, true, false},
      {saReadWrite, true, true, false},
  };
  for (const Case& c : cases) {
    // Written anew each round, because the earlier modes change the file: saCreate would leave
    // just "z".
    WriteText("f", "abc");
    std::unique_ptr<TStream> stream = OpenAccessStream(Path("f"), c.access);
    ASSERT_TRUE(stream) << int(c.access);
    EXPECT_EQ(stream->GetSize(), c.truncates ? 0 : 3) << int(c.access);
    char byte;
    // An emptied file yields no byte even where reading is allowed, so the read is tried only
    // while "abc" is still there.
    if (!c.truncates) {
      // A refused read may show as a short count or as an exception; both count as unreadable.
      bool read = true;
      try {
        read = stream->Read(&byte, 1) == 1;
      } catch (const EStreamError&) {
        read = false;
      }
      EXPECT_EQ(read, c.canRead) << int(c.access);
    }
    bool wrote = true;
    try {
      stream->SetPosition(0);
      stream->WriteBuffer("z", 1);
    } catch (const EStreamError&) {
      wrote = false;
    }
    EXPECT_EQ(wrote, c.canWrite) << int(c.access);
  }
}

// Reading modes give null for a missing file, while writing modes create it. An empty name or an
// unknown access value also gives null.
TEST_F(OpenAccessStreamTest, MissingFiles) {
  EXPECT_FALSE(OpenAccessStream(Path("none"), saReadOnly));
  EXPECT_FALSE(OpenAccessStream(Path("none"), saReadOnlyDenyNone));
  EXPECT_FALSE(OpenAccessStream("", saWriteOnly));
  EXPECT_FALSE(OpenAccessStream("", saReadWrite));
  EXPECT_FALSE(OpenAccessStream(Path("none"), static_cast<TVazStreamAccess>(9)));
  EXPECT_TRUE(OpenAccessStream(Path("w"), saWriteOnly));
  EXPECT_TRUE(Exists("w"));
  EXPECT_TRUE(OpenAccessStream(Path("rw"), saReadWrite));
  EXPECT_TRUE(OpenAccessStream(Path("c"), saCreate));
  EXPECT_TRUE(Exists("rw") && Exists("c"));
}

TEST_F(OpenAccessStreamTest, UnopenableFileRaisesTheFileStreamError) {
  EXPECT_THROW(OpenAccessStream(Path("no/such/dir/f"), saCreate), EFCreateError);
  EXPECT_THROW(OpenAccessStream(Path("no/such/dir/f"), saWriteOnly), EFCreateError);
}

}  // namespace
}  // namespace vaz
