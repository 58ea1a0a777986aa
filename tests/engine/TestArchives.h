#pragma once
// Small archive classes of the tests' own, one per branch, since the real formats live
// elsewhere. They open the busy flags to the tests and give each class a mask of its own.
#include <vazarchive/model/ConcreteItems.h>
#include <vazarchive/model/DecompressArchive.h>
#include <vazarchive/model/OutOfPlaceUpdateArchive.h>

namespace vaz::test {

class TTestCompressArchive : public TVazCompressArchive {
  VAZ_ARCHIVE_CLASS(TTestCompressArchive)
  TVazCompressionItemClass ItemClassType() const override { return &CreateItemOf<TVazCompressItem>; }
  void SetCompressing(bool Value) { FCompressing = Value; }
};

class TTestDecompressArchive : public TVazDecompressArchive {
  VAZ_ARCHIVE_CLASS(TTestDecompressArchive)
  TVazCompressionItemClass ItemClassType() const override { return &CreateItemOf<TVazDecompressItem>; }
  void SetDecompressing(bool Value) { FDecompressing = Value; }
  void SetDestination(const std::string& Dir, bool AutoCreateSubDir) {
    FDestinationDir = Dir;
    FAutoCreateSubDir = AutoCreateSubDir;
  }
  void SetExtractingAllIndex(int32_t Value) { FExtractingAllIndex = Value; }
  // An item as a listing would leave it.
  TVazCompressionItem& AddListed(const std::string& PackedName, uint32_t Attributes = 0) {
    std::unique_ptr<TVazCompressionItem> item = CreateItem();
    item->SetPackedName(PackedName);
    item->SetAttributes(Attributes);
    return Items(AppendToItemList(std::move(item)));
  }
};

class TTestUpdateArchive : public TVazOutOfPlaceUpdateArchive {
  VAZ_ARCHIVE_CLASS(TTestUpdateArchive)
  TVazCompressionItemClass ItemClassType() const override { return &CreateItemOf<TVazUpdateItem>; }
  void SetCompressing(bool Value) { FCompressing = Value; }
  void SetDecompressing(bool Value) { FDecompressing = Value; }
};

// A compress class with sub-extensions, for the names of nested archives.
class TTestGzLikeArchive : public TTestCompressArchive {
  VAZ_ARCHIVE_CLASS(TTestGzLikeArchive)
};

}  // namespace vaz::test
