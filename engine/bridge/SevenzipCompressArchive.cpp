#include "engine/bridge/SevenzipCompressArchive.h"

#include "engine/bridge/SevenzipHandler.h"
#include "engine/model/ConcreteItems.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazSevenzipCompressArchive, TVazCompressArchive,
                         [](TVazArchiveClassInfo& c) { c.Signature = &SevenzipClassSignature; })

TVazSevenzipCompressArchive::~TVazSevenzipCompressArchive() = default;

TVazCompressionItemClass TVazSevenzipCompressArchive::ItemClassType() const { return &CreateItemOf<TVazCompressItem>; }

const TComPtr<IOutArchive>& TVazSevenzipCompressArchive::OutArchive() {
  if (!FOutArchive) FOutArchive = CreateSevenzipHandler<IOutArchive>(ArchiveCLSID(), kNoOutArchiveMessage);
  return FOutArchive;
}

void TVazSevenzipCompressArchive::Compress() { TVazCompressArchive::Compress(); }

}  // namespace vaz
