#pragma once
// The compress archive that writes a new archive through the library: it creates the
// format's handler, hands it the settings, an output stream over the archive's volumes and an
// update callback, and lets the library pull the items. Format classes derive from it and
// give the handler's class id in their descriptor (ArchiveCLSID).
#include <vazarchive/Export.h>
#include <vazarchive/bridge/SevenzipHandlerHolder.h>
#include <vazarchive/model/CompressArchive.h>

namespace vaz {


class VAZ_API TVazSevenzipCompressArchive : public TVazCompressArchive {
  VAZ_ARCHIVE_CLASS(TVazSevenzipCompressArchive)

  ~TVazSevenzipCompressArchive() override;

  TVazCompressionItemClass ItemClassType() const override;
  void Compress() override;

  // The library's class id of the format; null here, set by each format class.
  TGUID ArchiveCLSID() const { return ClassInfo().ArchiveCLSID; }
  // The format's handler, kept until the archive is freed.
  TVazSevenzipHandler& Handler();

 protected:
  bool WritesVolumesBeside() const override { return true; }

 private:
  TVazSevenzipHandlerHolder FHandler;
};

}  // namespace vaz
