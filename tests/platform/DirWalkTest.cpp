/*
 * Checks folder listing and the recursive walk on small trees built in a temporary folder. Listing
 * reports the direct entries with their attributes and a link flag, while the walk hands its
 * callback folder paths that end in a slash. The last test runs the walk under another user and
 * judges it by what it prints.
 */
#include "DirWalk.h"
#include "FileAttributes.h"
#include "FileUtils.h"

#include "OrdinaryUser.h"
#include "TempFolder.h"
using vaz::test::RunAsOrdinaryUser;
using vaz::test::TCommandResult;
using vaz::test::TempFolderTest;

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace vaz;

using DirWalkTest = TempFolderTest;

TEST_F(DirWalkTest, EnumerateFolderReportsKindsAndLinks) {
  ASSERT_TRUE(ForceDirectories(Path("d/sub")));
  WriteText("d/file", "x");
  // A relative link target is resolved from the folder that holds the link, so this one reaches
  // d/sub.
  ASSERT_EQ(symlink("sub", Path("d/dirlink").c_str()), 0);
  ASSERT_EQ(symlink("gone", Path("d/dangling").c_str()), 0);
  std::map<std::string, TFindEntry> found;
  ASSERT_TRUE(EnumerateFolder(Path("d"), [&](const TFindEntry& e) { found[e.Name] = e; }));
  ASSERT_EQ(found.size(), 4u);
  EXPECT_TRUE(found["sub"].Attributes & faDirectory);
  EXPECT_FALSE(found["sub"].IsSymlink);
  EXPECT_EQ(found["file"].Attributes & (faDirectory | faArchive), faArchive);
  // The kind in the mode half, which a walk takes without looking at each entry.
  EXPECT_TRUE(S_ISREG(found["file"].Attributes >> 16));
  EXPECT_TRUE(S_ISDIR(found["sub"].Attributes >> 16));
  EXPECT_TRUE(found["dirlink"].Attributes & faDirectory);
  EXPECT_TRUE(found["dirlink"].IsSymlink);
  EXPECT_TRUE(found["dangling"].IsSymlink);
  EXPECT_FALSE(found["dangling"].Attributes & faDirectory);
  // A folder that can't be listed gives false, and the callback must not run even once.
  EXPECT_FALSE(EnumerateFolder(Path("missing"), [](const TFindEntry&) { FAIL(); }));
}

TEST_F(DirWalkTest, WalkIsDepthFirstAndSkipsLinkLoops) {
  ASSERT_TRUE(ForceDirectories(Path("root/a/a1/a11")));
  ASSERT_TRUE(ForceDirectories(Path("root/a/a2")));
  ASSERT_TRUE(ForceDirectories(Path("root/.hidden")));
  WriteText("root/a/file", "x");
  // This link leads from a1 back to a; a walk that followed it would never run out of folders.
  ASSERT_EQ(symlink("..", Path("root/a/a1/up").c_str()), 0);
  std::vector<std::string> visited;
  // The start path is given in a roundabout form, yet the paths reported must begin with the plain
  // root folder.
  WalkDirectoryTree(Path("root/./a/.."), [&](const std::string& d) { visited.push_back(d); });
  const std::string root = Path("root/");
  ASSERT_EQ(visited.size(), 6u);
  EXPECT_EQ(visited[0], root);
  // Each folder comes before its subfolders and a subtree is finished before its sibling.
  auto at = [&](const std::string& d) {
    return std::find(visited.begin(), visited.end(), root + d) - visited.begin();
  };
  // A folder that was not visited gets index 6, the end of the list, so being below 6 proves it
  // was reported.
  for (const char* d : {"a/", "a/a1/", "a/a1/a11/", "a/a2/", ".hidden/"}) EXPECT_LT(at(d), 6) << d;
  EXPECT_LT(at("a/"), at("a/a1/"));
  EXPECT_LT(at("a/a1/"), at("a/a1/a11/"));
  // The order of siblings is left open: a11 must fall on the same side of a2 as its parent a1
  // does.
  const bool a1First = at("a/a1/") < at("a/a2/");
  EXPECT_EQ(a1First, at("a/a1/a11/") < at("a/a2/"));
}

// As an ordinary user: permissions do not bind root.
TEST_F(DirWalkTest, UnreadableFoldersAreSkipped) {
  ASSERT_TRUE(ForceDirectories(Path("r/closed/inner")));
  // The other user must be able to pass through the outer folders, so that only the closed one
  // stops the walk.
  ASSERT_EQ(chmod(Dir.c_str(), 0755), 0);
  ASSERT_EQ(chmod(Path("r").c_str(), 0755), 0);
  ASSERT_EQ(chmod(Path("r/closed").c_str(), 0), 0);
  const TCommandResult walk = RunAsOrdinaryUser([&] {
    WalkDirectoryTree(Path("r"), [](const std::string& d) { std::printf("%s\n", d.c_str()); });
    return 0;
  });
  chmod(Path("r/closed").c_str(), 0755);
  EXPECT_EQ(walk.ExitCode, 0) << walk.Output;
  // The closed folder itself is not reported either, only the root above it.
  EXPECT_EQ(walk.Output, Path("r/") + "\n");
}
