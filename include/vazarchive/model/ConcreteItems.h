#pragma once
// The three item classes, one per kind of archive. They differ in the guards applied before a
// property is written and in how they find an extraction target; reads are always allowed.
// Each converts its owning archive to the kind it needs (EInvalidCast when the archive is of
// another kind; the archive's As... conversions, not a dynamic_cast, as this runs on every
// write); an item without an archive has nothing to guard.
#include <vazarchive/Export.h>
#include <vazarchive/model/CompressionItem.h>

namespace vaz {

class VAZ_API TVazCompressItem : public TVazCompressionItem {
 public:
  using TVazCompressionItem::TVazCompressionItem;
  void CheckReadAccess(TVazCompressionItemProperty Property) const override;
  // ipMethod cannot be written; anything else is refused while the archive compresses.
  void CheckWriteAccess(TVazCompressionItemProperty Property) override;
};

class VAZ_API TVazDecompressItem : public TVazCompressionItem {
 public:
  using TVazCompressionItem::TVazCompressionItem;
  void CheckReadAccess(TVazCompressionItemProperty Property) const override;
  void CheckWriteAccess(TVazCompressionItemProperty Property) override;
  bool PrepareExtraction(int32_t Index) override;
};

class VAZ_API TVazUpdateItem : public TVazCompressionItem {
 public:
  using TVazCompressionItem::TVazCompressionItem;
  void CheckReadAccess(TVazCompressionItemProperty Property) const override;
  void CheckWriteAccess(TVazCompressionItemProperty Property) override;
  bool PrepareExtraction(int32_t Index) override;
};

}  // namespace vaz
