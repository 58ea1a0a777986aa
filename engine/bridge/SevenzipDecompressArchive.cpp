#include "engine/bridge/SevenzipDecompressArchive.h"

#include "engine/bridge/SevenzipHandler.h"
#include "engine/model/Errors.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazSevenzipDecompressArchive, TVazDecompressArchive,
                         [](TVazArchiveClassInfo& c) { c.Signature = &SevenzipClassSignature; })

TVazSevenzipDecompressArchive::~TVazSevenzipDecompressArchive() = default;

TVazCompressionItemClass TVazSevenzipDecompressArchive::ItemClassType() const {
  return &CreateItemOf<TVazSevenzipDecompressItem>;
}

const TComPtr<IInArchive>& TVazSevenzipDecompressArchive::InArchive() {
  if (!FInArchive) FInArchive = CreateSevenzipHandler<IInArchive>(ArchiveCLSID(), kNoInArchiveMessage);
  return FInArchive;
}

const TComPtr<IInArchiveGetStream>& TVazSevenzipDecompressArchive::InArchiveGetStream() {
  if (!FInArchiveGetStream) {
    FInArchiveGetStream = InArchive().As<IInArchiveGetStream>();
    if (!FInArchiveGetStream) throw EInvalidCast();
  }
  return FInArchiveGetStream;
}

bool TVazSevenzipDecompressArchive::SupportsNestedArchive() {
  if (!FInArchiveGetStream) FInArchiveGetStream = InArchive().As<IInArchiveGetStream>();
  return static_cast<bool>(FInArchiveGetStream);
}

void TVazSevenzipDecompressArchive::OpenInArchive() {}
void TVazSevenzipDecompressArchive::ListFiles() {}
void TVazSevenzipDecompressArchive::ExtractSelected(const std::string&, bool) {}
void TVazSevenzipDecompressArchive::ExtractAll(const std::string&, bool) {}

std::unique_ptr<TStream> TVazSevenzipDecompressItem::NestedArchiveStream() {
  return TVazDecompressItem::NestedArchiveStream();
}

}  // namespace vaz
