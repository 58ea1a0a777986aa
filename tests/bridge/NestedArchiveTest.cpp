// An archive packed in an item (the tar inside a .tar.gz) read through the item's nested
// stream by a second archive object.
#include "BridgeTestSupport.h"

#include "engine/bridge/SevenzipDecompressArchive.h"
#include "engine/bridge/SevenzipUpdateArchive.h"
#include "engine/model/Errors.h"

namespace vaz::test {
namespace {

TEST_F(BridgeTest, TarInsideGZipIsListedAndExtracted) {
  WriteFile("src/a.txt", Content(3000, 1));
  WriteFile("src/dir/b.txt", Content(500, 2));
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && tar cf ../data.tar a.txt dir && gzip -k ../data.tar").ExitCode, 0);

  auto outer = Open<TVazGZipDecompressArchive>(Path("data.tar.gz"));
  ASSERT_TRUE(outer->SupportsNestedArchive());
  outer->ListFiles();
  ASSERT_EQ(outer->ItemCount(), 1);
  EXPECT_EQ(outer->Items(0).NestedArchiveName(), "data.tar");
  std::unique_ptr<TStream> nested = outer->Items(0).NestedArchiveStream();
  ASSERT_TRUE(nested);
  EXPECT_THROW(nested->Write("x", 1), EVazCompressionError);

  auto inner = ClassOf<TVazTarDecompressArchive>().Create(nested.get(), 0, false);
  inner->ListFiles();
  std::vector<std::string> names;
  for (int32_t i = 0; i < inner->ItemCount(); ++i) names.push_back(inner->Items(i).PackedName());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "dir", "dir/b.txt"}));
  inner->ExtractAll(Path("out"), true);
  EXPECT_EQ(FilesBelow("out"), FilesBelow("src"));
}

TEST_F(BridgeTest, UpdateArchiveHasNoNestedArchives) {
  auto archive = Open<TVazGZipUpdateArchive>(Path("x.gz"));
  EXPECT_FALSE(archive->SupportsNestedArchive());
}

}  // namespace
}  // namespace vaz::test
