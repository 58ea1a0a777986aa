#pragma once
// The decompress archive that lists and extracts through the library, and reads archives
// nested in an item. Format classes derive from it and give the handler's class id in their
// descriptor (ArchiveCLSID).
#include <memory>

#include <vazarchive/Export.h>
#include <vazarchive/bridge/SevenzipHandlerHolder.h>
#include <vazarchive/model/ConcreteItems.h>
#include <vazarchive/model/DecompressArchive.h>

namespace vaz {


class VAZ_API TVazSevenzipDecompressItem : public TVazDecompressItem {
 public:
  using TVazDecompressItem::TVazDecompressItem;
  // A read-only stream over the archive packed in this item, owned by the caller.
  std::unique_ptr<TStream> NestedArchiveStream() override;
};

class VAZ_API TVazSevenzipDecompressArchive : public TVazDecompressArchive {
  VAZ_ARCHIVE_CLASS(TVazSevenzipDecompressArchive)

  ~TVazSevenzipDecompressArchive() override;

  TVazCompressionItemClass ItemClassType() const override;
  // Whether the handler offers nested streams; may load the library and create the handler.
  bool SupportsNestedArchive() override;
  void ListFiles() override;
  void ExtractSelected(const std::string& DestinationDir, bool AutoCreateSubDir) override;
  void ExtractAll(const std::string& DestinationDir, bool AutoCreateSubDir) override;

  TGUID ArchiveCLSID() const { return ClassInfo().ArchiveCLSID; }
  // The format's handler, kept until the archive is freed.
  TVazSevenzipHandler& Handler();

 protected:
  // Opens the handler over the volumes once; later calls do nothing.
  void OpenInArchive();

 private:
  friend struct TVazSevenzipReading;

  TVazSevenzipHandlerHolder FHandler;
};

}  // namespace vaz
