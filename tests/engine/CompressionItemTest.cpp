/*
 * Checks what compression items store and when they refuse to. An item comes from an archive's
 * CreateItem or is constructed directly on an archive or on nullptr; a setter that takes effect
 * normally marks its property as valid and modified, and the archive's compressing or
 * decompressing flag makes setters throw. Further tests follow a file name to the data read from
 * disk, the stream opened on it and the times written back, and a volume name to the name of a
 * nested archive. A test that raises a flag lowers it again before it ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "TempFolder.h"
#include "TestArchives.h"
#include <vazarchive/model/Errors.h>
#include "FileAttributes.h"

namespace vaz {
namespace {

using test::TTestCompressArchive;
using test::TTestDecompressArchive;
using test::TTestGzLikeArchive;
using test::TTestUpdateArchive;

class CompressionItemTest : public test::TempFolderTest {
 protected:
  // Archive stands before Item because Item's initialiser calls it, and because members are
  // destroyed in reverse order, so the item goes before the archive it points back to.
  std::unique_ptr<TTestCompressArchive> Archive = ClassOf<TTestCompressArchive>().Create(nullptr, 0, false);
  std::unique_ptr<TVazCompressionItem> Item = Archive->CreateItem();
};

TEST_F(CompressionItemTest, NewItemIsEmpty) {
  EXPECT_EQ(Item->Archive(), Archive.get());
  EXPECT_EQ(Item->PackedIndex(), 0xFFFFFFFFu);
  EXPECT_TRUE(Item->ValidProperties().Empty());
  EXPECT_TRUE(Item->ModifiedProperties().Empty());
  EXPECT_EQ(Item->OperationSuccess(), osNoOperation);
  EXPECT_FALSE(Item->Selected());
  EXPECT_EQ(Item->Stream(), nullptr);
  EXPECT_EQ(Item->PackedName(), "");
  EXPECT_EQ(Item->Kind(), ikFile);
}

// One property with a way to write it and a way to check it. The value written must differ from
// what a new item holds, because the refusal test expects holds to be false after the write has
// been turned down.
struct SetterCase {
  TVazCompressionItemProperty property;
  std::function<void(TVazCompressionItem&)> set;
  std::function<bool(const TVazCompressionItem&)> holds;
};

// Each row is a setter that marks its own property alone. SetMethod is absent because a compress
// item refuses it, and SetFileName because it also fills in properties read from disk. Two values
// probe the range: -5 must come back negative, and 1LL << 40 needs more than 32 bits.
const SetterCase kSetters[] = {
    {ipPackedName, [](auto& i) { i.SetPackedName("a/b.txt"); }, [](auto& i) { return i.PackedName() == "a/b.txt"; }},
    {ipPackedSize, [](auto& i) { i.SetPackedSize(-5); }, [](auto& i) { return i.PackedSize() == -5; }},
    {ipPackedExtension, [](auto& i) { i.SetPackedExtension(".gz"); },
     [](auto& i) { return i.PackedExtension() == ".gz"; }},
    {ipFileSize, [](auto& i) { i.SetFileSize(1LL << 40); }, [](auto& i) { return i.FileSize() == 1LL << 40; }},
    {ipAttributes, [](auto& i) { i.SetAttributes(0x21); }, [](auto& i) { return i.Attributes() == 0x21; }},
    {ipCreationTime, [](auto& i) { i.SetCreationTime(11); }, [](auto& i) { return i.CreationTime() == 11; }},
    {ipLastAccessTime, [](auto& i) { i.SetLastAccessTime(12); }, [](auto& i) { return i.LastAccessTime() == 12; }},
    {ipLastWriteTime, [](auto& i) { i.SetLastWriteTime(13); }, [](auto& i) { return i.LastWriteTime() == 13; }},
    {ipComment, [](auto& i) { i.SetComment("c"); }, [](auto& i) { return i.Comment() == "c"; }},
    {ipHostOS, [](auto& i) { i.SetHostOS("Unix"); }, [](auto& i) { return i.HostOS() == "Unix"; }},
    {ipHostFS, [](auto& i) { i.SetHostFS("ext4"); }, [](auto& i) { return i.HostFS() == "ext4"; }},
    {ipUser, [](auto& i) { i.SetUser("u"); }, [](auto& i) { return i.User() == "u"; }},
    {ipGroup, [](auto& i) { i.SetGroup("g"); }, [](auto& i) { return i.Group() == "g"; }},
    {ipCRC, [](auto& i) { i.SetCRC(0xDEADBEEF); }, [](auto& i) { return i.CRC() == 0xDEADBEEF; }},
    {ipEncrypted, [](auto& i) { i.SetEncrypted(true); }, [](auto& i) { return i.Encrypted(); }},
    {ipPosixAttrib, [](auto& i) { i.SetPosixAttrib(0100644); }, [](auto& i) { return i.PosixAttrib() == 0100644; }},
    {ipLink, [](auto& i) { i.SetLink("target"); }, [](auto& i) { return i.Link() == "target"; }},
};

TEST_F(CompressionItemTest, GuardedSetterStoresAndMarksBothSets) {
  for (const SetterCase& c : kSetters) {
    std::unique_ptr<TVazCompressionItem> item = Archive->CreateItem();
    c.set(*item);
    EXPECT_TRUE(c.holds(*item)) << int(c.property);
    EXPECT_EQ(item->ValidProperties(), TVazCompressionItemProperties{c.property}) << int(c.property);
    EXPECT_EQ(item->ModifiedProperties(), TVazCompressionItemProperties{c.property}) << int(c.property);
  }
}

TEST_F(CompressionItemTest, RefusedWriteChangesNeitherFieldNorSets) {
  for (const SetterCase& c : kSetters) {
    std::unique_ptr<TVazCompressionItem> item = Archive->CreateItem();
    Archive->SetCompressing(true);
    EXPECT_THROW(c.set(*item), EVazCompressionError) << int(c.property);
    Archive->SetCompressing(false);
    // The guard has to run before the field is assigned: a setter that stored first and threw
    // afterwards would leave holds true here.
    EXPECT_FALSE(c.holds(*item)) << int(c.property);
    EXPECT_TRUE(item->ValidProperties().Empty()) << int(c.property);
    EXPECT_TRUE(item->ModifiedProperties().Empty()) << int(c.property);
  }
}

TEST_F(CompressionItemTest, CompressItemRefusesMethodAndWritesWhileCompressing) {
  try {
    Item->SetMethod("LZMA");
    // FAIL returns from the test instead of throwing, so the catch below does not mistake it for
    // the expected refusal.
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "write is not an supported operation.");
  }
  EXPECT_FALSE(Item->ValidProperties().Contains(ipMethod));
  Archive->SetCompressing(true);
  try {
    Item->SetComment("x");
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "Operation is not supported while compressing");
  }
  // Reads are always allowed.
  EXPECT_EQ(Item->Comment(), "");
  Archive->SetCompressing(false);
}

// The setter compares the new name with the old one before it asks the archive, so an equal name
// returns early, neither throwing nor marking. The comparison heeds case: with x stored, X is a
// change and gets refused.
TEST_F(CompressionItemTest, SamePackedNameDoesNothingEvenWhenRefused) {
  Item->SetPackedName("x");
  Item->SetModifiedProperties({});
  Archive->SetCompressing(true);
  EXPECT_NO_THROW(Item->SetPackedName("x"));
  EXPECT_TRUE(Item->ModifiedProperties().Empty());
  EXPECT_THROW(Item->SetPackedName("X"), EVazCompressionError);
  Archive->SetCompressing(false);
}

TEST_F(CompressionItemTest, PackedExtension) {
  Item->SetPackedExtension("gz");
  EXPECT_EQ(Item->PackedExtension(), ".gz");
  Item->SetPackedExtension("");
  EXPECT_EQ(Item->PackedExtension(), "");
  EXPECT_TRUE(Item->ValidProperties().Contains(ipPackedExtension));
  Item->SetPackedName("dir/file.tar.gz");
  EXPECT_EQ(Item->PackedExtension(), ".gz");
  Item->SetPackedName("dir.d/file");
  EXPECT_EQ(Item->PackedExtension(), "");
}

// Directory is no property of its own but a bit in Attributes, hence the mark on ipAttributes.
// Writing 0x20 replaces the whole value, which drops the bit and makes the item a file again.
TEST_F(CompressionItemTest, DirectoryAndKindFollowTheAttributeBit) {
  Item->SetDirectory(true);
  EXPECT_EQ(Item->Attributes(), faDirectory);
  EXPECT_EQ(Item->Kind(), ikDirectory);
  EXPECT_EQ(Item->ValidProperties(), TVazCompressionItemProperties{ipAttributes});
  Item->SetAttributes(0x20);
  EXPECT_FALSE(Item->Directory());
  EXPECT_EQ(Item->Kind(), ikFile);
}

TEST_F(CompressionItemTest, FileNameReadsTheFileFromDisk) {
  WriteText("f.txt", "hello");
  // Sets the mode outright, since the mode of a newly made file depends on the process's umask.
  // The regular-file type 0100000 joined with 0640 gives the 0100640 expected below.
  ASSERT_EQ(chmod(Path("f.txt").c_str(), 0640), 0);
  Item->SetFileName(Path("f.txt"));
  EXPECT_EQ(Item->FileName(), Path("f.txt"));
  EXPECT_EQ(Item->FileSize(), 5);
  EXPECT_EQ(Item->HostOS(), "Unix");
  EXPECT_EQ(Item->PosixAttrib(), 0100640u);
  EXPECT_EQ(Item->Attributes(), AttributesFromMode(0100640));
  EXPECT_NE(Item->LastWriteTime(), 0u);
  for (auto p : {ipFileName, ipFileSize, ipAttributes, ipCreationTime, ipLastAccessTime, ipLastWriteTime, ipHostOS,
                 ipPosixAttrib})
    EXPECT_TRUE(Item->ValidProperties().Contains(p)) << int(p);

  Item->SetFileName("");
  EXPECT_FALSE(Item->ValidProperties().Contains(ipFileName));
  EXPECT_FALSE(Item->ModifiedProperties().Contains(ipFileName));
}

// Two ways to have nothing to read: the orphan has no archive, so even an existing file is not
// looked at, and the missing file has no data to give. The second is not an error at this point;
// the name is kept alone.
TEST_F(CompressionItemTest, FileNameWithoutArchiveOrFileStoresOnlyTheName) {
  TVazCompressItem orphan(nullptr);
  WriteText("f.txt", "hello");
  orphan.SetFileName(Path("f.txt"));
  EXPECT_EQ(orphan.ValidProperties(), TVazCompressionItemProperties{ipFileName});
  Item->SetFileName(Path("missing"));
  EXPECT_EQ(Item->ValidProperties(), TVazCompressionItemProperties{ipFileName});
}

// Stream() opens the named file on the first call and hands out the same object until
// ReleaseStream, after which the next call opens it again. The reopened stream is checked for null
// only, since an allocator may return the old address. The property ipStream stands for a stream
// set from outside and stays unmarked.
TEST_F(CompressionItemTest, StreamOpensOnceAndAgainAfterRelease) {
  WriteText("f.txt", "hello");
  Item->SetFileName(Path("f.txt"));
  TStream* first = Item->Stream();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Item->Stream(), first);
  EXPECT_EQ(first->GetSize(), 5);
  Item->ReleaseStream();
  EXPECT_NE(Item->Stream(), nullptr);
  EXPECT_FALSE(Item->ValidProperties().Contains(ipStream));
}

// A stream set is lent until SetOwnsStream gives it to the item, which then frees it once when
// it is replaced (a leak or a second free shows under the sanitizers); a lent one is never freed.
TEST_F(CompressionItemTest, SetStreamMarksAndReleasesByOwnership) {
  auto* owned = new TMemoryStream;
  Item->SetOwnsStream(true);
  Item->SetStream(owned);
  EXPECT_TRUE(Item->ValidProperties().Contains(ipStream));
  TMemoryStream unowned;
  Item->SetOwnsStream(false);
  Item->SetStream(&unowned);  // frees nothing: the item no longer owns
  Item->SetStream(nullptr);
  EXPECT_FALSE(Item->ValidProperties().Contains(ipStream));
  delete owned;
}

TEST_F(CompressionItemTest, HandedInStreamFollowsOwnershipAlsoWithAFileName) {
  WriteText("f.txt", "hello");
  Item->SetFileName(Path("f.txt"));
  TMemoryStream supplied;
  Item->SetStream(&supplied);
  EXPECT_EQ(Item->Stream(), &supplied);
  Item->ReleaseStream();  // not the item's: kept, not freed
  EXPECT_EQ(Item->Stream(), &supplied);
  // Also needed for lifetime: the fixture's item outlives supplied and must not keep a pointer to
  // it.
  Item->SetStream(nullptr);
  EXPECT_NE(Item->Stream(), nullptr);  // now opened on its own file, and freed with the item
}

// The archive keeps one copy of the texts its items share: one item changing its own leaves
// the others' as they were; an item without an archive keeps its own.
TEST_F(CompressionItemTest, SharedTextsStayEachItemsOwn) {
  // A listing's items: a compress item refuses a method.
  auto listed = ClassOf<TTestDecompressArchive>().Create(nullptr, 0, false);
  std::unique_ptr<TVazCompressionItem> a = listed->CreateItem(), b = listed->CreateItem();
  TVazDecompressItem orphan(nullptr);
  for (TVazCompressionItem* item : {a.get(), b.get(), static_cast<TVazCompressionItem*>(&orphan)}) {
    item->SetUser("root");
    item->SetGroup("wheel");
    item->SetHostOS(kVazHostOS);
    item->SetMethod("Deflate");
    item->SetPackedName("dir/a-name-longer-than-a-short-string.txt");
  }
  b->SetUser("nobody");
  b->SetMethod("");
  orphan.SetGroup("staff");
  EXPECT_EQ(a->User(), "root");
  EXPECT_EQ(b->User(), "nobody");
  EXPECT_EQ(orphan.User(), "root");
  EXPECT_EQ(a->Group(), "wheel");
  EXPECT_EQ(orphan.Group(), "staff");
  EXPECT_EQ(a->Method(), "Deflate");
  EXPECT_EQ(b->Method(), "");
  EXPECT_TRUE(b->ValidProperties().Contains(ipMethod));
  EXPECT_EQ(orphan.HostOS(), "Unix");
  EXPECT_EQ(a->PackedName(), "dir/a-name-longer-than-a-short-string.txt");
  EXPECT_EQ(orphan.PackedExtension(), ".txt");
  a->SetPackedName("");
  EXPECT_EQ(a->PackedName(), "");
  EXPECT_EQ(b->PackedName(), "dir/a-name-longer-than-a-short-string.txt");
}

TEST_F(CompressionItemTest, ApplyFileTimesWithOnlyLastWriteTime) {
  WriteText("f.txt", "x");
  TFileAttributeData before;
  ASSERT_TRUE(QueryFileAttributes(Path("f.txt"), before));
  TVazDecompressItem item(nullptr);
  // 10'000'000 ticks of 100 nanoseconds make a second, so the product is one hour. An hour back is
  // far enough that a file left untouched cannot pass.
  item.SetLastWriteTime(before.LastWriteTime - 10'000'000ULL * 3600);
  // With a null archive the setter stores only the name and reads nothing from disk, so the write
  // time set above stays.
  item.SetFileName(Path("f.txt"));
  EXPECT_TRUE(item.ApplyFileTimes());
  TFileAttributeData after;
  ASSERT_TRUE(QueryFileAttributes(Path("f.txt"), after));
  EXPECT_EQ(after.LastWriteTime, before.LastWriteTime - 10'000'000ULL * 3600);
  EXPECT_EQ(after.LastAccessTime, before.LastAccessTime);

  TVazDecompressItem unnamed(nullptr);
  EXPECT_FALSE(unnamed.ApplyFileTimes());
}

// No file exists under the name yet, so ApplyFileTimes makes one. Only the creation time is set on
// the item, and it is what the file gets as its last write time.
TEST_F(CompressionItemTest, ApplyFileTimesCreatesAMissingFile) {
  TVazDecompressItem item(nullptr);
  item.SetFileName(Path("empty"));
  item.SetCreationTime(kUnixEpochFileTime);
  EXPECT_TRUE(item.ApplyFileTimes());
  TFileAttributeData data;
  ASSERT_TRUE(QueryFileAttributes(Path("empty"), data));
  EXPECT_EQ(data.LastWriteTime, kUnixEpochFileTime);
}

TEST_F(CompressionItemTest, RemoveExtractedFile) {
  TVazDecompressItem item(nullptr);
  EXPECT_FALSE(item.RemoveExtractedFile());
  item.SetFileName(Path("gone"));
  EXPECT_FALSE(item.RemoveExtractedFile());
  WriteText("gone", "x");
  EXPECT_TRUE(item.RemoveExtractedFile());
  EXPECT_FALSE(Exists("gone"));
}

TEST(NestedArchiveName, FromVolumeNamePackedExtensionOrSubExtensions) {
  struct Case {
    const char* volume;
    const char* packedExtension;  // nullptr: not valid
    const char* expected;
  };
  // The volume's folder and archive extension go, and a volume number goes with them: data.gz.001
  // becomes data. Then an ending may be added: .tar for vztgz, matched without regard to case, or
  // the item's packed extension, so data.vzgz with .img gives data.img. In the last row the rest,
  // a.b.c.txt, already has an ending, and .img is not added.
  const Case cases[] = {
      {"/d/data.tar.gz", nullptr, "data.tar"},
      {"/d/data.vztgz", nullptr, "data.tar"},
      {"/d/data.VZTGZ", nullptr, "data.tar"},
      {"/d/data.gz.001", ".bin", "data.bin"},
      {"/d/data.gz.001", nullptr, "data"},
      {"/d/data.tar.gz.001", nullptr, "data.tar"},
      {"/d/data.vzgz", ".img", "data.img"},
      // The archive's extension decides before any dot of the rest of the name.
      {"/d/foo-1.2.3.vztgz", nullptr, "foo-1.2.3.tar"},
      {"/d/a.b.c.txt.vzgz", nullptr, "a.b.c.txt"},
      {"/d/a.b.c.txt.vzgz", ".img", "a.b.c.txt"},
  };
  for (const Case& c : cases) {
    auto archive = ClassOf<TTestGzLikeArchive>().Create(c.volume, 0, false);
    std::unique_ptr<TVazCompressionItem> item = archive->CreateItem();
    if (c.packedExtension) item->SetPackedExtension(c.packedExtension);
    EXPECT_EQ(item->NestedArchiveName(), c.expected) << c.volume;
  }
}

// With no volume, packed name or packed extension there is nothing to build a name from, and the
// call throws. Each later step adds a better source: the extension alone gives .tar, and a packed
// name is then returned as it is.
TEST(NestedArchiveName, PackedNameWinsAndNothingRaises) {
  auto archive = ClassOf<TTestGzLikeArchive>().Create(nullptr, 0, false);
  std::unique_ptr<TVazCompressionItem> item = archive->CreateItem();
  try {
    (void)item->NestedArchiveName();
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "Property is not available");
  }
  item->SetPackedExtension(".tar");
  EXPECT_EQ(item->NestedArchiveName(), ".tar");
  item->SetPackedName("inner.tar");
  EXPECT_EQ(item->NestedArchiveName(), "inner.tar");
  try {
    (void)item->NestedArchiveStream();
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "Nested archive is not supported");
  }
}

// Each item kind converts its archive to the matching archive class and then asks that archive's
// own flag: decompressing for the decompress item, compressing for the update item.
TEST(ConcreteItems, GuardsOfTheirOwnArchiveKind) {
  auto decompress = ClassOf<TTestDecompressArchive>().Create(nullptr, 0, false);
  TVazDecompressItem item(decompress.get());
  decompress->SetDecompressing(true);
  try {
    item.SetUser("x");
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "Operation is not supported while decompressing");
  }
  decompress->SetDecompressing(false);
  item.SetMethod("Deflate");  // only the compress item refuses the method
  EXPECT_EQ(item.Method(), "Deflate");

  auto update = ClassOf<TTestUpdateArchive>().Create(nullptr, 0, false);
  TVazUpdateItem updateItem(update.get());
  update->SetCompressing(true);
  EXPECT_THROW(updateItem.SetUser("x"), EVazCompressionError);
  update->SetCompressing(false);

  // An item whose archive is of another kind fails at the conversion, every time.
  TVazCompressItem misplaced(decompress.get());
  TVazUpdateItem misplacedUpdate(decompress.get());
  TVazDecompressItem misplacedDecompress(update.get());
  // The second round would catch a conversion whose failed result was remembered and let through
  // on the next call.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(misplaced.SetUser("x"), EInvalidCast);
    EXPECT_THROW(misplacedUpdate.PrepareExtraction(0), EInvalidCast);
    EXPECT_THROW(misplacedDecompress.SetUser("x"), EInvalidCast);
  }
  EXPECT_EQ(misplaced.User(), "");
}

}  // namespace
}  // namespace vaz
