/*
 * Opens an archive for reading through a library handler and leaves listing and extraction to
 * TVazSevenzipReading. The held handler carries the shared state: the library interfaces, the
 * volume stream, the opened mark and the kept failures. An item can also offer its packed data as
 * a stream of its own when the library handler gives access to entry streams.
 */
#include <vazarchive/bridge/SevenzipDecompressArchive.h>

#include "ItemPropertyReaders.h"
#include "SevenzipHandler.h"
#include "SevenzipInStream.h"
#include "SevenzipNestedInStream.h"
#include "SevenzipReading.h"
#include <vazarchive/model/Errors.h>

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazSevenzipDecompressArchive, TVazDecompressArchive,
                         [](TVazArchiveClassInfo& Class) { Class.Signature = &SevenzipClassSignature; })

TVazSevenzipDecompressArchive::~TVazSevenzipDecompressArchive() = default;

TVazCompressionItemClass TVazSevenzipDecompressArchive::ItemClassType() const {
  return &CreateItemOf<TVazSevenzipDecompressItem>;
}

TVazSevenzipHandler& TVazSevenzipDecompressArchive::Handler() { return HeldHandler(FHandler); }

const TComPtr<IInArchive>& SevenzipInArchive(TVazSevenzipDecompressArchive& Archive) {
  return HeldSevenzipHandler(Archive.Handler().InArchive, Archive.ArchiveCLSID(), kNoInArchiveMessage);
}

// Asks the library handler for the interface once and keeps the answer in the held handler. A
// format without it raises EInvalidCast, so callers that can do without ask SupportsNestedArchive
// first.
const TComPtr<IInArchiveGetStream>& SevenzipInArchiveGetStream(TVazSevenzipDecompressArchive& Archive) {
  TComPtr<IInArchiveGetStream>& held = Archive.Handler().InArchiveGetStream;
  if (!held) {
    held = SevenzipInArchive(Archive).As<IInArchiveGetStream>();
    if (!held) throw EInvalidCast();
  }
  return held;
}

bool TVazSevenzipDecompressArchive::SupportsNestedArchive() {
  TComPtr<IInArchiveGetStream>& held = Handler().InArchiveGetStream;
  // The same query as in SevenzipInArchiveGetStream, but a missing interface is an answer here and
  // not an error. A found one is kept, so the later fetch costs no second query.
  if (!held) held = SevenzipInArchive(*this).As<IInArchiveGetStream>();
  return static_cast<bool>(held);
}

void TVazSevenzipDecompressArchive::OpenInArchive() {
  // Repeated calls cost nothing. The mark is set only after the open has returned, so an open that
  // raised is tried again in full by the next call.
  if (Handler().Opened) return;
  // A volume that goes one way cannot serve the seeking stream made below, so it takes its own
  // path and leaves before Volume is set.
  if (TStream* oneWay = SequentialVolumeStream(*this)) {
    OpenSevenzipArchiveInOnePass(*this, SevenzipInArchive(*this).Get(), *oneWay, Handler().OneWayVolume,
                                 Handler().Failures);
    Handler().Opened = true;
    return;
  }
  TComPtr<TVazSevenzipInStream> stream;
  // An archive made on a file name or a stream has a volume; only one made with nothing at all
  // reads volume 0 as OnVolume gives it, straight.
  if (!VolumeFileNameMask().empty() || VolumeMaxSize() != 0 || VolumeCount() > 0)
    stream = TComPtr<TVazSevenzipInStream>(new TVazSevenzipInStream(ArchiveVolumeStream(*this, false)));
  else
    stream = TComPtr<TVazSevenzipInStream>(new TVazSevenzipInStream(TVazStreamHolder::Lent(ProvideVolumeStream(0))));
  // Stored before the open, because the local pointer is moved away in the next statement. If the
  // open raises, the next attempt replaces this stream with a new one.
  Handler().Volume = stream;
  OpenSevenzipArchive(*this, SevenzipInArchive(*this).Get(), std::move(stream), Handler().Failures);
  Handler().Opened = true;
}

void TVazSevenzipDecompressArchive::ListFiles() { TVazSevenzipReading::List(*this); }

void TVazSevenzipDecompressArchive::ExtractSelected(const std::string& DestinationDir, bool AutoCreateSubDir) {
  // The base method runs only when the extraction did not raise; an exception passes it by.
  TVazSevenzipReading::Extract(*this, DestinationDir, AutoCreateSubDir, false);
  TVazDecompressArchive::ExtractSelected(DestinationDir, AutoCreateSubDir);
}

void TVazSevenzipDecompressArchive::ExtractAll(const std::string& DestinationDir, bool AutoCreateSubDir) {
  TVazSevenzipReading::Extract(*this, DestinationDir, AutoCreateSubDir, true);
  TVazDecompressArchive::ExtractAll(DestinationDir, AutoCreateSubDir);
}

std::unique_ptr<TStream> TVazSevenzipDecompressItem::NestedArchiveStream() {
  auto* archive = dynamic_cast<TVazSevenzipDecompressArchive*>(Archive());
  // An item of another kind of archive, or of a format without entry streams, falls back to the
  // base class.
  if (!archive || !archive->SupportsNestedArchive()) return TVazDecompressItem::NestedArchiveStream();
  // The library does not check the entry number.
  CheckArchiveItemIndex(SevenzipInArchive(*archive).Get(), PackedIndex());
  TComPtr<ISequentialInStream> packed;
  // Its result says nothing the stream does not: a missing stream makes a nested stream that
  // cannot be read.
  (void)SevenzipInArchiveGetStream(*archive)->GetStream(PackedIndex(), packed.Put());
  TComPtr<IInStream> seekable = packed.As<IInStream>();
  // Only a stream that exists but cannot seek is refused; a missing one goes on to the nested
  // stream as null.
  if (packed && !seekable) throw EInvalidCast();
  return std::make_unique<TVazSevenzipNestedInStream>(std::move(seekable), archive->Handler().Failures);
}

}  // namespace vaz
