#pragma once
// The update archive whose work the library does: it lists an existing archive, extracts
// items, drops items from the list and writes the archive out of place, so that the old
// volumes are replaced only after the library has finished without error. Format classes
// derive from it and give the handler's class id in their descriptor (ArchiveCLSID).
#include <memory>

#include <vazarchive/Export.h>
#include <vazarchive/bridge/SevenzipHandlerHolder.h>
#include <vazarchive/model/OutOfPlaceUpdateArchive.h>

namespace vaz {

class TVazDynamicSplitStream;

class VAZ_API TVazSevenzipUpdateArchive : public TVazOutOfPlaceUpdateArchive {
  VAZ_ARCHIVE_CLASS(TVazSevenzipUpdateArchive)

  ~TVazSevenzipUpdateArchive() override;

  TVazCompressionItemClass ItemClassType() const override;
  void Compress() override;
  void ListFiles() override;
  void ExtractSelected(const std::string& DestinationDir, bool AutoCreateSubDir) override;
  void ExtractAll(const std::string& DestinationDir, bool AutoCreateSubDir) override;
  // Drops the item at Index and, for a directory, everything below it ('/'-separated names,
  // compared ignoring case). EListError for an Index outside the list.
  void DeleteItem(int32_t Index) override;
  // Drops the first item named PackedName (ignoring case) and, for a directory, everything
  // below it; keeps the packed-name index in step.
  void RemoveItem(const std::string& PackedName) override;

  TGUID ArchiveCLSID() const { return ClassInfo().ArchiveCLSID; }
  // The format's handler, kept until the archive is freed; it reads the old archive and
  // writes the new one, so that unchanged items are copied from the opened old archive.
  TVazSevenzipHandler& Handler();

 protected:
  void OpenInArchive();

 private:
  friend struct TVazSevenzipReading;

  // A splitting stream over the temporary volumes.
  std::unique_ptr<TVazDynamicSplitStream> ArchiveTmpVolumeStream();
  // Closes an opened handler, so that it holds nothing of the volumes being replaced.
  void CloseInArchive();
  // Whether the handler found errors in the archive it opened (which it then will not update).
  bool OpenedWithErrors();
  // Drops one item, and its entry in the name index.
  void DropItem(int32_t Index);
  void DropItemsBelow(const std::string& DirectoryName);

  TVazSevenzipHandlerHolder FHandler;
};

}  // namespace vaz
