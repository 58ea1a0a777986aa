/*
 * Pins down the path text functions with tables of input and expected output, then checks the ones
 * that depend on the running process and on files on disk. The table cases are pure text: none of
 * their paths has to exist. Expansion is compared with the current directory, the program's name
 * with that of the test executable, and the free name search with files created step by step in a
 * temporary folder.
 */
#include "FileUtils.h"
#include "PathNames.h"

#include "TempFolder.h"
using vaz::test::TempFolderTest;

#include <unistd.h>

using namespace vaz;

TEST(PathNames, CanonicalPathTable) {
  struct Case {
    const char* In;
    const char* Out;
  };
  // A ".." removes the component before it; with none left it stays in a relative path and
  // vanishes at the root. So "a/b/../../../c" loses b, then a, and keeps the third as "../c",
  // while "/a/../.." ends at "/". A final '/' survives unless nothing is left before it.
  for (const Case& c : {
           Case{"a/b/c", "a/b/c"},
           Case{"./a/./b", "a/b"},
           Case{"a/../b", "b"},
           Case{"a/b/../../c", "c"},
           Case{"../a", "../a"},
           Case{"../../a/..", "../.."},
           Case{"/x/../y/", "/y/"},
           Case{"/..", "/"},
           Case{"a/b/", "a/b/"},
           Case{"a//b", "a/b"},
           Case{"x/.", "x"},
           Case{"a/..", ""},
           Case{"/", "/"},
           Case{"", ""},
           Case{"//a//b//", "/a/b/"},
           Case{"a/b/../../../c", "../c"},
           Case{"./", ""},
           Case{"/a/../..", "/"},
           Case{"..//../a/./", "../../a/"},
           Case{"a/.../..b", "a/.../..b"},
       }) {
    EXPECT_EQ(CanonicalPath(c.In), c.Out) << c.In;
  }
}

TEST(PathNames, ExtractRelativePathTable) {
  struct Case {
    const char* Base;
    const char* Dest;
    const char* Out;
  };
  // The base counts as a folder with or without its final '/'. Each base component beyond the
  // shared start costs one "..": from "/a/b/" to "/a/c/d" only "a" is shared, so b gives "../" and
  // "c/d" follows.
  for (const Case& c : {
           Case{"/a", "/a/b/c.txt", "b/c.txt"},
           Case{"/a/", "/a/b/c.txt", "b/c.txt"},
           Case{"/a/", "/a/", "."},
           Case{"/a", "/a/", "."},
           Case{"/a/", "/a/sub/", "sub/"},
           Case{"/a/b/", "/a/c/d", "../c/d"},
           Case{"/a/b/c", "/x", "../../../x"},
           Case{"/a/b", "/a", ".."},
           Case{"a/b", "a/c", "../c"},
       }) {
    EXPECT_EQ(ExtractRelativePath(c.Base, c.Dest), c.Out) << c.Base << " -> " << c.Dest;
  }
}

TEST(PathNames, ComponentsTable) {
  struct Case {
    const char* Path;
    const char* FilePath;
    const char* FileDir;
    const char* FileName;
    const char* FileExt;
  };
  // The extension runs from the last dot of the file name, dot included, so a dot in a folder
  // ("a.b/c") does not count and ".bashrc" is all extension. FileDir is FilePath without its final
  // '/', except at the root.
  for (const Case& c : {
           Case{"/d/data.7z", "/d/", "/d", "data.7z", ".7z"},
           Case{"a.tar.gz", "", "", "a.tar.gz", ".gz"},
           Case{"/home/u/.bashrc", "/home/u/", "/home/u", ".bashrc", ".bashrc"},
           Case{"a.b/c", "a.b/", "a.b", "c", ""},
           Case{"/x", "/", "/", "x", ""},
           Case{"dir/", "dir/", "dir", "", ""},
           Case{"name.", "", "", "name.", "."},
       }) {
    EXPECT_EQ(ExtractFilePath(c.Path), c.FilePath) << c.Path;
    EXPECT_EQ(ExtractFileDir(c.Path), c.FileDir) << c.Path;
    EXPECT_EQ(ExtractFileName(c.Path), c.FileName) << c.Path;
    EXPECT_EQ(ExtractFileExt(c.Path), c.FileExt) << c.Path;
  }
  EXPECT_EQ(ChangeFileExt("/d/a.tar.gz", ".tmp"), "/d/a.tar.tmp");
  EXPECT_EQ(ChangeFileExt("a.b/c", ".x"), "a.b/c.x");
  EXPECT_EQ(ChangeFileExt("a.7z", ""), "a");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
  // All trailing delimiters go, not just one, but a lone "/" stays because removing it would turn
  // the root into an empty path.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a//"), "a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(TrimBlanks(" \t x y\r\n"), "x y");
  EXPECT_EQ(TrimBlanks("  "), "");
}

TEST(PathNames, ExpandAndProgram) {
#ifdef _WIN32
  // A drive's path, '/' as the engine writes it; a rooted name takes the current drive.
  const std::string cwd = vaz::test::EngineText(std::filesystem::current_path());
  EXPECT_EQ(ExpandFileName("x/./y/../z"), cwd + "/x/z");
  EXPECT_EQ(ExpandFileName("x\\y\\..\\z"), cwd + "/x/z");
  EXPECT_EQ(ExpandFileName("/a/../b"), cwd.substr(0, 2) + "/b");
  EXPECT_EQ(ExpandFileName("C:/a/../b/"), "C:/b/");
  EXPECT_EQ(ExtractFileName(ProgramFileName()), "platform_tests.exe");
  EXPECT_EQ(ProgramDir() + "/platform_tests.exe", ProgramFileName());
#else
  char cwd[4096];
  // getcwd gives null when the path does not fit, and the buffer must not be read then, so the
  // test stops here.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(ExpandFileName("x/./y/../z"), std::string(cwd) + "/x/z");
  EXPECT_EQ(ExpandFileName("/a/../b"), "/b");
  EXPECT_EQ(ExtractFileName(ProgramFileName()), "platform_tests");
  EXPECT_EQ(ProgramDir() + "/platform_tests", ProgramFileName());
#endif
}

using FreeFileNameTest = TempFolderTest;

// The first choice has no number; after that the count goes between stem and extension. Each file
// written below takes the name just answered, which forces the next call one step further.
TEST_F(FreeFileNameTest, CountsUpFromOne) {
  const std::string stem = Path("data.7z");
  EXPECT_EQ(FreeFileName(stem, ".tmp"), stem + ".tmp");
  WriteText("data.7z.tmp", "");
  EXPECT_EQ(FreeFileName(stem, ".tmp"), stem + "1.tmp");
  WriteText("data.7z1.tmp", "");
  EXPECT_EQ(FreeFileName(stem, ".tmp"), stem + "2.tmp");
}
