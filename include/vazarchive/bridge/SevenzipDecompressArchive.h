#pragma once
// The decompress archive that lists and extracts through the library, and reads archives
// nested in an item. Format classes derive from it and give the handler's class id in their
// descriptor (ArchiveCLSID).
#include <memory>

#include "engine/model/ConcreteItems.h"
#include "engine/model/DecompressArchive.h"
#include "sevenzip/ComPtr.h"
#include "sevenzip/Interfaces.h"

namespace vaz {

class TVazSevenzipDecompressItem : public TVazDecompressItem {
 public:
  using TVazDecompressItem::TVazDecompressItem;
  // A read-only stream over the archive packed in this item, owned by the caller.
  std::unique_ptr<TStream> NestedArchiveStream() override;
};

class TVazSevenzipDecompressArchive : public TVazDecompressArchive {
  VAZ_ARCHIVE_CLASS(TVazSevenzipDecompressArchive)

  ~TVazSevenzipDecompressArchive() override;

  TVazCompressionItemClass ItemClassType() const override;
  // Whether the handler offers nested streams; may load the library and create the handler.
  bool SupportsNestedArchive() override;
  void ListFiles() override;
  void ExtractSelected(const std::string& ADestinationDir, bool AAutoCreateSubDir) override;
  void ExtractAll(const std::string& ADestinationDir, bool AAutoCreateSubDir) override;

  TGUID ArchiveCLSID() const { return ClassInfo().ArchiveCLSID; }
  // Created on first use.
  const TComPtr<IInArchive>& InArchive();
  // EInvalidCast when the handler does not offer it.
  const TComPtr<IInArchiveGetStream>& InArchiveGetStream();

 protected:
  // Opens the handler over the volumes once; later calls do nothing.
  void OpenInArchive();

 private:
  friend struct TVazSevenzipReading;

  TComPtr<IInArchive> FInArchive;
  TComPtr<IInArchiveGetStream> FInArchiveGetStream;
  bool FOpened = false;
};

}  // namespace vaz
