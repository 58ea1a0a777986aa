#pragma once
// The three item classes, one per kind of archive. They differ in the guards applied before a
// property is written and in how they find an extraction target; reads are always allowed.
// Each converts its owning archive to the kind it needs (EInvalidCast when the archive is of
// another kind); an item without an archive has nothing to guard. The owner never changes, so
// a successful conversion is kept: a checked cast on every property write cost more than the
// write itself.
#include "engine/model/CompressionItem.h"

namespace vaz {

class TVazDecompressArchive;
class TVazUpdateArchive;

class TVazCompressItem : public TVazCompressionItem {
 public:
  using TVazCompressionItem::TVazCompressionItem;
  void CheckReadAccess(TVazCompressionItemProperty Property) const override;
  // ipMethod cannot be written; anything else is refused while the archive compresses.
  void CheckWriteAccess(TVazCompressionItemProperty Property) override;
};

class TVazDecompressItem : public TVazCompressionItem {
 public:
  using TVazCompressionItem::TVazCompressionItem;
  void CheckReadAccess(TVazCompressionItemProperty Property) const override;
  void CheckWriteAccess(TVazCompressionItemProperty Property) override;
  bool PrepareExtraction(int32_t Index) override;

 private:
  TVazDecompressArchive* FDecompressOwner = nullptr;
};

class TVazUpdateItem : public TVazCompressionItem {
 public:
  using TVazCompressionItem::TVazCompressionItem;
  void CheckReadAccess(TVazCompressionItemProperty Property) const override;
  void CheckWriteAccess(TVazCompressionItemProperty Property) override;
  bool PrepareExtraction(int32_t Index) override;

 private:
  TVazUpdateArchive* FUpdateOwner = nullptr;
};

}  // namespace vaz
