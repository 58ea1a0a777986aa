#pragma once
// The branch for reading an existing archive: list its items and extract all or the selected
// ones. Listing and extraction are the bridge's; this class fixes the state and each item's
// target.
#include <cstdint>
#include <string>

#include <vazarchive/Export.h>
#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/model/ExtractionState.h>

namespace vaz {

// An existing archive being read: ListFiles fills the items, ExtractAll and ExtractSelected write
// them below a folder. A failed item fails alone (its OperationSuccess and ExtractionRefusal say
// why); a damaged archive raises EVazCompressionDamaged with what could be listed kept.
class VAZ_API TVazDecompressArchive : public TVazCompressionArchive, public TVazExtractionState {
  VAZ_ARCHIVE_CLASS(TVazDecompressArchive)
  TVazDecompressArchive* AsDecompressArchive() override { return this; }

  // Through the item's PrepareExtraction; writes the three in-out values. False skips the item.
  virtual bool PrepareItemExtraction(int32_t Index, std::string& FileName, TStream*& Stream, bool& OwnsStream);
  // Here EAbstractError.
  virtual void ListFiles();
  // Do nothing here.
  virtual void ExtractSelected(const std::string& DestinationDir, bool AutoCreateSubDir);
  virtual void ExtractAll(const std::string& DestinationDir, bool AutoCreateSubDir);
};

}  // namespace vaz
