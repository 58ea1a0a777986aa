/*
 * Checks how archive classes are matched to file names and kept in the format registry. The first
 * two tests cover matching alone: one mask against a name, then a class's whole mask list. The
 * fixture tests register small test classes behind the built-in ones and look them up by index and
 * by name, so the counts they expect are relative to those taken beforehand. The last test asks
 * for the shared registry from several threads at once.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "TestArchives.h"
#include <vazarchive/formats/FormatRegistry.h>

namespace vaz {
namespace {

using test::TTestCompressArchive;
using test::TTestDecompressArchive;
using test::TTestGzLikeArchive;
using test::TTestUpdateArchive;

// Letter case is ignored on both sides, and "*.*" takes README although it has no dot. "*." takes
// only names without a dot, and folders count: /home/u/README passes, while /home/u.d/README fails
// because of the dot in u.d.
TEST(FileNameMatchesArchiveMask, Rules) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"x.zip", "", true},
      {"x.zip", "*", true},
      {"README", "*.*", true},
      {"x.zip", "*.zip", true},
      {"X.ZIP", "*.zip", true},
      {"x.Zip", "*.ZIP", true},
      {"x.zip.bak", "*.zip", false},
      {"x.tar.gz", "*.gz", true},
      {"x.tar.gz", "*.tar", false},
      {"README", "*.", true},
      {"/home/u/README", "*.", true},
      {"/home/u.d/README", "*.", false},
      {"x.txt", "*.", false},
      {"/a/b.zip", "*.zip", true},
      {"a.z", "?.z", true},
      {"ab.z", "?.z", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameMatchesArchiveMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

// An empty piece counts at the front but not at the end: ";*.a" gives "" and "*.a", "*.a;" gives
// just "*.a". An empty list therefore accepts nothing, although an empty mask matched directly
// accepts everything.
TEST(ArchiveClassAcceptsFileName, MasksSplitAtSemicolons) {
  TVazArchiveClassInfo c;
  c.ArchiveExtensions = "";
  EXPECT_FALSE(ArchiveClassAcceptsFileName(c, "x.zip"));  // no masks at all
  c.ArchiveExtensions = "*.a;*.b";
  EXPECT_TRUE(ArchiveClassAcceptsFileName(c, "x.b"));
  EXPECT_FALSE(ArchiveClassAcceptsFileName(c, "x.c"));
  c.ArchiveExtensions = ";*.a";  // the empty piece is a mask and matches all
  EXPECT_TRUE(ArchiveClassAcceptsFileName(c, "x.c"));
  c.ArchiveExtensions = "*.a;";  // a trailing ';' adds nothing
  EXPECT_FALSE(ArchiveClassAcceptsFileName(c, "x.c"));
  c.ArchiveExtensions = " *.a";  // pieces are not trimmed
  EXPECT_FALSE(ArchiveClassAcceptsFileName(c, "x.a"));
}

class FormatRegistryTest : public ::testing::Test {
 protected:
  TVazCompressionArchiveFormats Formats;  // built-ins first, then the test classes
  // Members are initialized in declaration order, so the counts must stay below Formats. Each one
  // is also the index at which the first class added by a test lands.
  const int32_t Compress = Formats.CompressFormatCount();
  const int32_t Decompress = Formats.DecompressFormatCount();
  const int32_t Update = Formats.UpdateFormatCount();
};

TEST_F(FormatRegistryTest, RegisterByAncestry) {
  Formats.RegisterFormat(ClassOf<TTestCompressArchive>());
  Formats.RegisterFormat(ClassOf<TTestDecompressArchive>());
  Formats.RegisterFormat(ClassOf<TTestUpdateArchive>());  // an update class is a compress class too
  Formats.RegisterFormat(TVazCompressionArchiveClass(&TVazCompressionArchive::StaticClassInfo()));  // ignored
  Formats.RegisterFormat(nullptr);
  // One more, not two: the update class goes into the update list alone, despite its compress
  // ancestry.
  EXPECT_EQ(Formats.CompressFormatCount(), Compress + 1);
  EXPECT_EQ(Formats.DecompressFormatCount(), Decompress + 1);
  EXPECT_EQ(Formats.UpdateFormatCount(), Update + 1);
  EXPECT_EQ(Formats.CompressFormatAt(Compress), ClassOf<TTestCompressArchive>());
  EXPECT_EQ(Formats.DecompressFormatAt(Decompress), ClassOf<TTestDecompressArchive>());
  EXPECT_EQ(Formats.UpdateFormatAt(Update), ClassOf<TTestUpdateArchive>());
  // After one registration the valid indexes run from 0 to Compress, so this is the first one past
  // the end.
  EXPECT_THROW(Formats.CompressFormatAt(Compress + 1), EListError);
  EXPECT_THROW(Formats.DecompressFormatAt(-1), EListError);
  EXPECT_THROW(Formats.UpdateFormatAt(Update + 1), EListError);
}

TEST_F(FormatRegistryTest, FindersWalkInRegistrationOrder) {
  Formats.RegisterFormat(ClassOf<TTestCompressArchive>());
  Formats.RegisterFormat(ClassOf<TTestGzLikeArchive>());
  Formats.RegisterFormat(ClassOf<TTestDecompressArchive>());
  Formats.RegisterFormat(ClassOf<TTestUpdateArchive>());
  EXPECT_EQ(Formats.FindCompressFormat("/d/X.VZTC"), ClassOf<TTestCompressArchive>());
  EXPECT_EQ(Formats.FindCompressFormat("/d/x.vztgz"), ClassOf<TTestGzLikeArchive>());
  EXPECT_FALSE(Formats.FindCompressFormat("/d/x.vztc.bak"));
  EXPECT_EQ(Formats.FindDecompressFormat("x.vztx"), ClassOf<TTestDecompressArchive>());
  EXPECT_EQ(Formats.FindUpdateFormat("x.vztu"), ClassOf<TTestUpdateArchive>());
  // Each finder searches its own list: this name fits the registered compress class, which an
  // update lookup does not see.
  EXPECT_FALSE(Formats.FindUpdateFormat("x.vztc"));
  EXPECT_TRUE(Formats.FindUpdateFormats("x.nothing-registered-vz").empty());
}

TEST_F(FormatRegistryTest, TwiceRegisteredIsFoundTwiceUntilUnregistered) {
  Formats.RegisterFormat(ClassOf<TTestDecompressArchive>());
  Formats.RegisterFormat(ClassOf<TTestDecompressArchive>());
  EXPECT_EQ(Formats.FindDecompressFormats("a.vztd").size(), 2u);
  // Unregistering removes one entry per call, so a class registered twice needs two calls to
  // disappear.
  Formats.UnregisterFormat(ClassOf<TTestDecompressArchive>());
  EXPECT_EQ(Formats.FindDecompressFormats("a.vztd").size(), 1u);
  Formats.UnregisterFormat(ClassOf<TTestDecompressArchive>());
  Formats.UnregisterFormat(ClassOf<TTestDecompressArchive>());  // absent: nothing happens
  EXPECT_TRUE(Formats.FindDecompressFormats("a.vztd").empty());
  EXPECT_EQ(Formats.DecompressFormatCount(), Decompress);

  Formats.RegisterFormat(ClassOf<TTestUpdateArchive>());
  Formats.UnregisterFormat(ClassOf<TTestUpdateArchive>());
  EXPECT_EQ(Formats.UpdateFormatCount(), Update);
  EXPECT_EQ(Formats.CompressFormatCount(), Compress);
}

TEST(GetFormatRegistry, OneRegistryForConcurrentFirstCallers) {
  std::vector<TVazCompressionArchiveFormats*> seen(16);
  std::vector<std::thread> threads;
  // The vector has its full size before any thread starts, so the captured references stay valid,
  // and each thread writes a slot of its own without a lock. The joins must come before the slots
  // are read.
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &GetFormatRegistry(); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::set<TVazCompressionArchiveFormats*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0], &GetFormatRegistry());
}

}  // namespace
}  // namespace vaz
