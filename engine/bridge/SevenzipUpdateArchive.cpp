#include <vazarchive/bridge/SevenzipUpdateArchive.h>

#include "ResultCheck.h"
#include "SettingsTransfer.h"
#include "SevenzipHandler.h"
#include "SevenzipInStream.h"
#include "SevenzipOutStream.h"
#include "SevenzipReading.h"
#include "SevenzipUpdateCallback.h"
#include <vazarchive/model/ConcreteItems.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/CaseFold.h>
#include "FileAttributes.h"
#include "ListedItems.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazSevenzipUpdateArchive, TVazOutOfPlaceUpdateArchive,
                         [](TVazArchiveClassInfo& Class) { Class.Signature = &SevenzipClassSignature; })

TVazSevenzipUpdateArchive::~TVazSevenzipUpdateArchive() = default;

TVazCompressionItemClass TVazSevenzipUpdateArchive::ItemClassType() const { return &CreateItemOf<TVazUpdateItem>; }

TVazSevenzipHandler& TVazSevenzipUpdateArchive::Handler() { return HeldHandler(FHandler); }

const TComPtr<IInArchive>& SevenzipInArchive(TVazSevenzipUpdateArchive& Archive) {
  return HeldSevenzipHandler(Archive.Handler().InArchive, Archive.ArchiveCLSID(), kNoInArchiveMessage);
}

const TComPtr<IOutArchive>& SevenzipOutArchive(TVazSevenzipUpdateArchive& Archive) {
  TComPtr<IOutArchive>& held = Archive.Handler().OutArchive;
  if (!held) {
    held = SevenzipInArchive(Archive).As<IOutArchive>();
    if (!held) throw EVazCompressionError(HandlerFailureMessage(kNoOutArchiveMessage, Archive.ArchiveCLSID()));
  }
  return held;
}

void TVazSevenzipUpdateArchive::OpenInArchive() {
  if (Handler().Opened) return;
  TComPtr<TVazSevenzipInStream> stream(new TVazSevenzipInStream(ArchiveVolumeStream(*this, true)));
  Handler().Volume = stream;
  OpenSevenzipArchive(*this, SevenzipInArchive(*this).Get(), std::move(stream), Handler().Failures);
  Handler().Opened = true;
}

void TVazSevenzipUpdateArchive::ListFiles() {
  // The name index refers to the items that are about to be freed.
  FPackedNames.reset();
  TVazSevenzipReading::List(*this);
}

void TVazSevenzipUpdateArchive::ExtractSelected(const std::string& DestinationDir, bool AutoCreateSubDir) {
  TVazSevenzipReading::Extract(*this, DestinationDir, AutoCreateSubDir, false);
  TVazOutOfPlaceUpdateArchive::ExtractSelected(DestinationDir, AutoCreateSubDir);
}

void TVazSevenzipUpdateArchive::ExtractAll(const std::string& DestinationDir, bool AutoCreateSubDir) {
  TVazSevenzipReading::Extract(*this, DestinationDir, AutoCreateSubDir, true);
  TVazOutOfPlaceUpdateArchive::ExtractAll(DestinationDir, AutoCreateSubDir);
}

bool TVazSevenzipUpdateArchive::OpenedWithErrors() {
  const TVazSevenzipHandler& handler = Handler();
  if (!handler.Opened || !handler.InArchive) return false;
  TPropVariant flags;
  return handler.InArchive->GetArchiveProperty(kpidErrorFlags, flags.Put()) == S_OK && flags.Type() == VT_UI4 &&
         flags.Value().ulVal != 0;
}

void TVazSevenzipUpdateArchive::CloseInArchive() {
  TVazSevenzipHandler& handler = Handler();
  if (!handler.Opened) return;
  // The old volumes are about to be replaced and their streams freed; the handler must not
  // keep reading them. The next listing opens the new archive.
  SetListedEntries(nullptr);
  (void)handler.InArchive->Close();
  handler.Volume.Reset();
  handler.Opened = false;
}

void TVazSevenzipUpdateArchive::Compress() {
  GuardNotCompressing();
  GuardNotDecompressing();
  FCompressing = true;
  TComPtr<IArchiveUpdateCallback> callback;
  try {
    TComPtr<TVazSevenzipOutStream> output;
    bool writing = false;
    try {
      // The handler and its settings before the temporary volume: a format the library cannot
      // write, or a setting it refuses, leaves no file behind.
      const TComPtr<IOutArchive>& handler = SevenzipOutArchive(*this);
      TransferCompressionSettings(*this, handler.Get());
      // The handler reads the old archive as it writes the new one: the items do not ask it.
      SetListedEntries(nullptr);
      output = TComPtr<TVazSevenzipOutStream>(new TVazSevenzipOutStream(ArchiveTmpVolumeStream(), true));
      TComPtr<TVazSevenzipUpdateCallback> items(new TVazSevenzipUpdateCallback(this));
      callback = TComPtr<IArchiveUpdateCallback>(static_cast<IArchiveUpdateCallback*>(items.Get()));
      // The new archive's stream and items, and the old archive's volumes read beside them.
      const TVazKeptFailures& failures = Handler().Failures;
      output->KeepFailuresIn(failures);
      items->KeepFailuresIn(failures);
      FReplaceVolumes = true;
      writing = true;
      failures->Clear();
      const HRESULT updated = handler->UpdateItems(static_cast<IOutStream*>(output.Get()), static_cast<UInt32>(ItemCount()), callback.Get());
      // The library answers "not implemented" when the archive it read had errors; said so, the
      // user learns what is wrong with the archive rather than with the program.
      if (updated == E_NOTIMPL && OpenedWithErrors()) {
        const std::string why = ArchiveErrorText();
        throw EOleException(updated, "The archive has errors and cannot be updated (" +
                                         (why.empty() ? SevenzipResultMessage(updated) : why) + ")");
      }
      // A file that could not be read or written, a decoded nested stream that failed, the
      // user's own exception from an event: the cause, not the library's code for it.
      failures->RaiseFor(updated);
      CheckSevenzipCall(updated);
      output->Finish();
    } catch (...) {
      // Nothing is replaced and no temporary volume survives: the old archive stays as it was.
      // Before the library was called no temporary volume was made, and none is touched.
      FReplaceVolumes = false;
      output.Reset();
      if (writing) DiscardTmpVolumes();
      throw;
    }
    FCompressing = false;
    output.Reset();
    CloseInArchive();
  } catch (...) {
    FCompressing = false;
    TVazOutOfPlaceUpdateArchive::Compress();
    throw;
  }
  // The volume providers start afresh for a later listing or writing: the streams they handed
  // out are freed by the replacement.
  FVolumeIndex = -1;
  FTmpVolumeIndex = -1;
  TVazOutOfPlaceUpdateArchive::Compress();
}

std::unique_ptr<TVazDynamicSplitStream> TVazSevenzipUpdateArchive::ArchiveTmpVolumeStream() {
  auto stream = std::make_unique<TVazDynamicSplitStream>(true);
  stream->SetOnVolume([this](int32_t Index) { return ProvideTmpVolumeStream(Index); });
  stream->SetOnVolumeMaxSize([this](int32_t Index) { return ProvideVolumeMaxSize(Index); });
  return stream;
}

void TVazSevenzipUpdateArchive::DropItem(int32_t Index) {
  if (TVazPackedNameIndex* names = PackedNames()) {
    const TVazCompressionItem* item = &Items(Index);
    auto entry = names->find(item->PackedName());
    if (entry != names->end() && entry->second == item) names->erase(entry);
  }
  DeleteFromItemList(Index);
}

void TVazSevenzipUpdateArchive::DropItemsBelow(const std::string& DirectoryName) {
  const std::string prefix = DirectoryName + '/';
  for (int32_t i = ItemCount() - 1; i >= 0; --i)
    if (StartsWithText(Items(i).PackedName(), prefix)) DropItem(i);
}

void TVazSevenzipUpdateArchive::DeleteItem(int32_t Index) {
  const TVazCompressionItem& item = Items(Index);
  const bool directory = (item.Attributes() & faDirectory) != 0;
  const std::string name = item.PackedName();
  DropItem(Index);
  if (directory) DropItemsBelow(name);
}

void TVazSevenzipUpdateArchive::RemoveItem(const std::string& PackedName) {
  for (int32_t i = 0; i < ItemCount(); ++i) {
    const TVazCompressionItem& item = Items(i);
    if (!SameText(item.PackedName(), PackedName)) continue;
    const bool directory = (item.Attributes() & faDirectory) != 0;
    DropItem(i);
    if (directory) DropItemsBelow(PackedName);
    return;
  }
}

}  // namespace vaz
