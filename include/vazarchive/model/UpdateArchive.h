#pragma once
// The branch for changing an existing archive: a compress archive that also lists, extracts
// and drops items. The work is the bridge's.
#include <cstdint>
#include <string>

#include <vazarchive/Export.h>
#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/model/ExtractionState.h>

namespace vaz {

// An existing archive being changed: ListFiles first, then add, delete or rename items, and
// Compress writes the archive anew; it can extract as a decompress archive does.
class VAZ_API TVazUpdateArchive : public TVazCompressArchive, public TVazExtractionState {
  VAZ_ARCHIVE_CLASS(TVazUpdateArchive)
  TVazUpdateArchive* AsUpdateArchive() override { return this; }

  // Items are extracted into new files while an extraction runs, read otherwise.
  TVazStreamAccess ItemAccess() const override;
  // Then DuplicateCheck dcExisting: new names are checked against the listed ones.
  void InitializeDefaults() override;

  virtual bool PrepareItemExtraction(int32_t Index, std::string& FileName, TStream*& Stream, bool& OwnsStream);
  // ListFiles, DeleteItem and RemoveItem: EAbstractError here.
  virtual void ListFiles();
  virtual void ExtractSelected(const std::string& DestinationDir, bool AutoCreateSubDir);
  virtual void ExtractAll(const std::string& DestinationDir, bool AutoCreateSubDir);
  virtual void DeleteItem(int32_t Index);
  virtual void RemoveItem(const std::string& PackedName);
};

}  // namespace vaz
