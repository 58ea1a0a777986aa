#include <vazarchive/bridge/SevenzipCompressArchive.h>

#include "ResultCheck.h"
#include "SettingsTransfer.h"
#include "SevenzipHandler.h"
#include "SevenzipOutStream.h"
#include "SevenzipReading.h"
#include "SevenzipUpdateCallback.h"
#include <vazarchive/model/ConcreteItems.h>

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazSevenzipCompressArchive, TVazCompressArchive,
                         [](TVazArchiveClassInfo& c) { c.Signature = &SevenzipClassSignature; })

TVazSevenzipCompressArchive::~TVazSevenzipCompressArchive() = default;

TVazCompressionItemClass TVazSevenzipCompressArchive::ItemClassType() const { return &CreateItemOf<TVazCompressItem>; }

TVazSevenzipHandler& TVazSevenzipCompressArchive::Handler() { return HeldHandler(FHandler); }

const TComPtr<IOutArchive>& SevenzipOutArchive(TVazSevenzipCompressArchive& Archive) {
  return HeldSevenzipHandler(Archive.Handler().OutArchive, Archive.ArchiveCLSID(), kNoOutArchiveMessage);
}

void TVazSevenzipCompressArchive::Compress() {
  GuardNotCompressing();
  FCompressing = true;
  try {
    // The handler and its settings first: a format the library cannot write, or a setting it
    // refuses, ends here, before a volume is opened and left behind empty.
    const TComPtr<IOutArchive>& handler = SevenzipOutArchive(*this);
    TransferCompressionSettings(*this, handler.Get());
    // Volume files go under temporary names beside their own and are moved over them only
    // when complete, so that a failure leaves no partial file and whatever held the name
    // before. Streams the caller supplies (and links, devices) are written in place: the
    // output is cut to what the library wrote, or a shorter archive would keep the old tail
    // (and a zip reader would find the old directory there).
    // A stream that goes one way (standard output) is offered without seeking: the formats
    // that write in one pass take it, the others refuse.
    TComPtr<ISequentialOutStream> output;
    TComPtr<TVazSevenzipOutStream> gathering;
    if (TStream* oneWay = SequentialVolumeStream(*this)) {
      output = TComPtr<ISequentialOutStream>(new TVazSevenzipSequentialOutStream(oneWay));
    } else {
      gathering = TComPtr<TVazSevenzipOutStream>(
          new TVazSevenzipOutStream(ArchiveVolumeStream(*this, false), true));
      output = TComPtr<ISequentialOutStream>(static_cast<IOutStream*>(gathering.Get()));
    }
    TComPtr<IArchiveUpdateCallback> callback(new TVazSevenzipUpdateCallback(this));
    CheckSevenzipCall(handler->UpdateItems(output.Get(), static_cast<UInt32>(ItemCount()), callback.Get()));
    if (gathering) gathering->Finish();
    gathering.Reset();
    output.Reset();
    CommitVolumeFiles();
  } catch (...) {
    DiscardVolumeFiles();
    FCompressing = false;
    TVazCompressArchive::Compress();
    throw;
  }
  FCompressing = false;
  TVazCompressArchive::Compress();
}

}  // namespace vaz
