#include "engine/bridge/SevenzipDecompressArchive.h"

#include "engine/bridge/ItemPropertyReaders.h"
#include "engine/bridge/SevenzipHandler.h"
#include "engine/bridge/SevenzipInStream.h"
#include "engine/bridge/SevenzipNestedInStream.h"
#include "engine/bridge/SevenzipReading.h"
#include "engine/model/Errors.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazSevenzipDecompressArchive, TVazDecompressArchive,
                         [](TVazArchiveClassInfo& c) { c.Signature = &SevenzipClassSignature; })

TVazSevenzipDecompressArchive::~TVazSevenzipDecompressArchive() = default;

TVazCompressionItemClass TVazSevenzipDecompressArchive::ItemClassType() const {
  return &CreateItemOf<TVazSevenzipDecompressItem>;
}

const TComPtr<IInArchive>& TVazSevenzipDecompressArchive::InArchive() {
  return HeldSevenzipHandler(FInArchive, ArchiveCLSID(), kNoInArchiveMessage);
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

void TVazSevenzipDecompressArchive::OpenInArchive() {
  if (FOpened) return;
  TComPtr<IInStream> stream;
  // An archive made on a file name or a stream has a volume; only one made with nothing at all
  // reads volume 0 as OnVolume gives it, straight.
  if (!VolumeFileNameMask().empty() || VolumeMaxSize() != 0 || VolumeCount() > 0)
    stream = TComPtr<IInStream>(new TVazSevenzipInStream(ArchiveVolumeStream(*this, false).release(), true));
  else
    stream = TComPtr<IInStream>(new TVazSevenzipInStream(ProvideVolumeStream(0), false));
  OpenSevenzipArchive(*this, InArchive().Get(), std::move(stream));
  FOpened = true;
}

void TVazSevenzipDecompressArchive::ListFiles() { TVazSevenzipReading::List(*this); }

void TVazSevenzipDecompressArchive::ExtractSelected(const std::string& ADestinationDir, bool AAutoCreateSubDir) {
  TVazSevenzipReading::Extract(*this, ADestinationDir, AAutoCreateSubDir, false);
  TVazDecompressArchive::ExtractSelected(ADestinationDir, AAutoCreateSubDir);
}

void TVazSevenzipDecompressArchive::ExtractAll(const std::string& ADestinationDir, bool AAutoCreateSubDir) {
  TVazSevenzipReading::Extract(*this, ADestinationDir, AAutoCreateSubDir, true);
  TVazDecompressArchive::ExtractAll(ADestinationDir, AAutoCreateSubDir);
}

std::unique_ptr<TStream> TVazSevenzipDecompressItem::NestedArchiveStream() {
  auto* archive = dynamic_cast<TVazSevenzipDecompressArchive*>(Archive());
  if (!archive || !archive->SupportsNestedArchive()) return TVazDecompressItem::NestedArchiveStream();
  // The library does not check the entry number.
  CheckArchiveItemIndex(archive->InArchive().Get(), PackedIndex());
  TComPtr<ISequentialInStream> packed;
  // Its result says nothing the stream does not: a missing stream makes a nested stream that
  // cannot be read.
  (void)archive->InArchiveGetStream()->GetStream(PackedIndex(), packed.Put());
  TComPtr<IInStream> seekable = packed.As<IInStream>();
  if (packed && !seekable) throw EInvalidCast();
  return std::make_unique<TVazSevenzipNestedInStream>(std::move(seekable));
}

}  // namespace vaz
