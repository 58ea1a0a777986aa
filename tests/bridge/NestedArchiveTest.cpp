// An archive packed in an item (a .tar.gz kept in a tar) read through the item's nested
// stream by a second archive object. The library's tar handler offers such streams; its gzip
// handler does not.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/model/Errors.h>

namespace vaz::test {
namespace {

TEST_F(BridgeTest, TarGzItemIsListedThroughItsNestedStream) {
  WriteText("src/a.txt", Content(3000, 1));
  WriteText("src/dir/b.txt", Content(500, 2));
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) +
                       " && tar cf ../data.tar a.txt dir && gzip -k ../data.tar && cd .. && tar cf outer.tar data.tar.gz")
                .ExitCode,
            0);

  auto outer = Open<TVazTarDecompressArchive>(Path("outer.tar"));
  ASSERT_TRUE(outer->SupportsNestedArchive());
  outer->ListFiles();
  ASSERT_EQ(outer->ItemCount(), 1);
  EXPECT_EQ(outer->Items(0).PackedName(), "data.tar.gz");
  std::unique_ptr<TStream> nested = outer->Items(0).NestedArchiveStream();
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->GetSize(), static_cast<int64_t>(std::filesystem::file_size(Path("data.tar.gz"))));
  EXPECT_THROW(nested->Write("x", 1), EVazCompressionError);

  auto inner = ClassOf<TVazGZipDecompressArchive>().Create(nested.get(), 0, false);
  inner->ListFiles();
  ASSERT_EQ(inner->ItemCount(), 1);
  EXPECT_FALSE(inner->SupportsNestedArchive());
  inner->ExtractAll(Path("out"), true);
  const auto files = FilesBelow("out");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files.begin()->second == ReadFile(Path("data.tar")));
}

TEST_F(BridgeTest, UpdateArchiveHasNoNestedArchives) {
  auto archive = Open<TVazTarUpdateArchive>(Path("x.tar"));
  EXPECT_FALSE(archive->SupportsNestedArchive());
}

}  // namespace
}  // namespace vaz::test
