// The classes the loaded library adds beyond the catalogue, and the order in which opening by
// content tries the classes for a name and the first bytes of a file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <vazarchive/formats/ArchiveDetection.h>
#include "FormatTable.h"
#include "LibraryHandlers.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/formats/LibraryFormats.h>

namespace vaz {
namespace {

template <class TClassArray>
std::vector<std::string> LabelsOf(const TClassArray& classes) {
  std::vector<std::string> labels;
  for (const auto& c : classes) labels.push_back(c->ShortName);
  return labels;
}

TEST(LibraryFormats, FollowTheCatalogueAndCoverEveryHandlerButHash) {
  TVazCompressionArchiveFormats registry;
  ASSERT_TRUE(RegisterLibraryFormats(registry));
  ASSERT_GT(registry.DecompressFormatCount(), 44);
  // The catalogue's classes keep their places, so every answer it gives stays.
  TVazCompressionArchiveFormats catalogue;
  for (int32_t i = 0; i < 44; ++i) EXPECT_EQ(registry.DecompressFormatAt(i), catalogue.DecompressFormatAt(i));
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(registry.UpdateFormatAt(i), catalogue.UpdateFormatAt(i));
  EXPECT_EQ(registry.CompressFormatCount(), 8);
  EXPECT_EQ(registry.FindDecompressFormat("X.iso"), ClassOf<TVazUdfDecompressArchive>());

  std::set<std::string> added;
  for (int32_t i = 44; i < registry.DecompressFormatCount(); ++i) added.insert(registry.DecompressFormatAt(i)->ShortName);
  for (const char* name : {"xz", "zstd", "rar5", "ext", "gpt", "qcow", "vdi", "vhdx", "vmdk", "apfs", "lp", "sparse",
                           "coff", "ihex", "base64"})
    EXPECT_TRUE(added.count(name)) << name;
  EXPECT_FALSE(added.count("hash"));

  // Every handler but the hash one now has a reader.
  for (const TVazLibraryHandler& handler : ListLibraryHandlers()) {
    bool read = false;
    for (int32_t i = 0; i < registry.DecompressFormatCount(); ++i)
      read = read || registry.DecompressFormatAt(i)->ArchiveCLSID == handler.ClassId;
    EXPECT_EQ(read, !(handler.Flags & NArcInfoFlags::kHashHandler)) << handler.Name;
  }

  const TVazDecompressArchiveClass zstd = FindDecompressFormatByShortName(registry, "zstd");
  ASSERT_TRUE(zstd);
  EXPECT_EQ(zstd->ArchiveExtensions, "*.zst;*.tzst");
  EXPECT_EQ(zstd->ArchiveSubExtensions, ".tzst=.tar");
  EXPECT_FALSE(zstd->MultipleItemContainer);
  EXPECT_TRUE(zstd.InheritsFrom(TVazSevenzipDecompressArchive::StaticClassInfo()));
  // The catalogue writes xz; the library reads and updates it, under the catalogue's masks.
  EXPECT_EQ(registry.FindDecompressFormat("X.txz")->ArchiveExtensions, VazXzFormat.Masks);
  EXPECT_TRUE(registry.FindUpdateFormat("X.xz"));
  EXPECT_FALSE(registry.FindUpdateFormat("X.zst"));

  // An instance answers for the descriptor it was made from.
  auto archive = zstd.Create("x.zst", 0, false);
  EXPECT_EQ(&archive->ClassInfo(), zstd.Info());

  const int32_t readers = registry.DecompressFormatCount(), updaters = registry.UpdateFormatCount();
  ASSERT_TRUE(RegisterLibraryFormats(registry));
  EXPECT_EQ(registry.DecompressFormatCount(), readers);
  EXPECT_EQ(registry.UpdateFormatCount(), updaters);
}

TEST(LibraryFormats, CandidatesByNameThenSignatureThenWithoutSignature) {
  TVazCompressionArchiveFormats registry;
  ASSERT_TRUE(RegisterLibraryFormats(registry));
  const std::vector<uint8_t> sevenZip{'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
  const std::vector<std::string> order = LabelsOf(DecompressClassCandidates(registry, "/a.b/t.iso", sevenZip));
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], "udf");
  EXPECT_EQ(order[1], "iso");
  // The folder takes no part; then the one signature found; then what needs none.
  EXPECT_EQ(order[2], "7z");
  std::set<std::string> seen(order.begin(), order.end());
  EXPECT_EQ(seen.size(), order.size()) << "each class once";
  for (const char* unsigned_ : {"lzma", "mbr", "split"}) EXPECT_TRUE(seen.count(unsigned_)) << unsigned_;
  EXPECT_FALSE(seen.count("zip")) << "zip has signatures, none of them here";
  EXPECT_FALSE(seen.count("gzip"));
  EXPECT_GT(DetectionHeadSize(), 32769);
  EXPECT_LE(DetectionHeadSize(), 4 * 1024 * 1024);
}

}  // namespace
}  // namespace vaz
