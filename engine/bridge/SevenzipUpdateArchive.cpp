#include "engine/bridge/SevenzipUpdateArchive.h"

#include "engine/bridge/SevenzipHandler.h"
#include "engine/model/ConcreteItems.h"
#include "engine/model/Errors.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazSevenzipUpdateArchive, TVazOutOfPlaceUpdateArchive,
                         [](TVazArchiveClassInfo& c) { c.Signature = &SevenzipClassSignature; })

TVazSevenzipUpdateArchive::~TVazSevenzipUpdateArchive() = default;

TVazCompressionItemClass TVazSevenzipUpdateArchive::ItemClassType() const { return &CreateItemOf<TVazUpdateItem>; }

const TComPtr<IInArchive>& TVazSevenzipUpdateArchive::InArchive() {
  if (!FInArchive) FInArchive = CreateSevenzipHandler<IInArchive>(ArchiveCLSID(), kNoInArchiveMessage);
  return FInArchive;
}

const TComPtr<IOutArchive>& TVazSevenzipUpdateArchive::OutArchive() {
  if (!FOutArchive) {
    FOutArchive = InArchive().As<IOutArchive>();
    if (!FOutArchive) throw EVazCompressionError(HandlerFailureMessage(kNoOutArchiveMessage, ArchiveCLSID()));
  }
  return FOutArchive;
}

void TVazSevenzipUpdateArchive::OpenInArchive() {}
void TVazSevenzipUpdateArchive::Compress() { TVazOutOfPlaceUpdateArchive::Compress(); }
void TVazSevenzipUpdateArchive::ListFiles() {}
void TVazSevenzipUpdateArchive::ExtractSelected(const std::string&, bool) {}
void TVazSevenzipUpdateArchive::ExtractAll(const std::string&, bool) {}
void TVazSevenzipUpdateArchive::DeleteItem(int32_t) {}
void TVazSevenzipUpdateArchive::RemoveItem(const std::string&) {}

}  // namespace vaz
