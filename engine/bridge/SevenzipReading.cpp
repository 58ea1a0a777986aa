#include "SevenzipReading.h"

#include <algorithm>
#include <vector>

#include "ArchiveDamage.h"
#include "HandlerEntries.h"
#include "ItemLoader.h"
#include "ParallelExtraction.h"
#include "ResultCheck.h"
#include "SettingsTransfer.h"
#include "SevenzipExtractCallback.h"
#include "SevenzipInStream.h"
#include "SevenzipOpenCallback.h"
#include <vazarchive/model/Errors.h>
#include "PropIds.h"

namespace vaz {

namespace {

// The item count of a handler opened in one pass that learns its items as it reads them; as
// the count of an extraction: every item.
constexpr UInt32 kUnknownItemCount = 0xFFFFFFFF;

// How far into a file the library looks for a signature.
constexpr UInt64 kMaxCheckStartPosition = 4 * 1024 * 1024;

// Whether Stream holds nothing but zeros from From to its end (Size), the padding tools add
// to archives; a longer tail than is looked at counts as data.
bool ZerosFrom(IInStream* Stream, int64_t From, UInt64 Size) {
  constexpr UInt64 kMaxZeroTail = 1024 * 1024;
  if (Size - static_cast<UInt64>(From) > kMaxZeroTail) return false;
  std::vector<uint8_t> tail(static_cast<size_t>(Size - static_cast<UInt64>(From)));
  bool zeros = Stream->Seek(From, kSeekSet, nullptr) == S_OK;
  size_t got = 0;
  while (zeros && got < tail.size()) {
    UInt32 n = 0;
    if (Stream->Read(tail.data() + got, static_cast<UInt32>(tail.size() - got), &n) != S_OK || n == 0) zeros = false;
    got += n;
  }
  (void)Stream->Seek(0, kSeekSet, nullptr);
  return zeros && std::all_of(tail.begin(), tail.end(), [](uint8_t Byte) { return Byte == 0; });
}

}  // namespace

std::unique_ptr<TVazDynamicSplitStream> ArchiveVolumeStream(TVazCompressionArchive& Archive, bool ForcePosition) {
  auto stream = std::make_unique<TVazDynamicSplitStream>(ForcePosition);
  stream->SetOnVolume([&Archive](int32_t Index) { return Archive.ProvideVolumeStream(Index); });
  stream->SetOnVolumeMaxSize([&Archive](int32_t Index) { return Archive.ProvideVolumeMaxSize(Index); });
  return stream;
}

TStream* SequentialVolumeStream(const TVazCompressionArchive& Archive) {
  if (Archive.VolumeCount() != 1 || Archive.VolumeMaxSize() != 0 || !Archive.VolumeFileNameMask().empty())
    return nullptr;
  TStream* stream = Archive.Volumes(0).Stream();
  return stream && stream->Sequential() ? stream : nullptr;
}

void OpenSevenzipArchiveInOnePass(TVazCompressionArchive& Archive, IInArchive* Handler, TStream& Stream,
                                  TComPtr<TVazSevenzipSequentialInStream>& Adapter, const TVazKeptFailures& Failures) {
  TComPtr<IArchiveOpenSeq> seq;
  if (Failed(Handler->QueryInterface(IArchiveOpenSeq::IID, reinterpret_cast<void**>(seq.Put()))) || !seq)
    throw EVazCompressionError("The " + Archive.ClassInfo().ArchiveName +
                               " format cannot be read in one pass from a pipe: it has to seek");
  TransferCompressionSettings(Archive, Handler);
  Archive.SetArchiveDamage({}, {});
  Adapter = TComPtr<TVazSevenzipSequentialInStream>(new TVazSevenzipSequentialInStream(&Stream));
  Adapter->KeepFailuresIn(Failures);
  Failures->Clear();
  const HRESULT opened = seq->OpenSeq(Adapter.Get());
  Failures->RaiseFor(opened);
  CheckSevenzipResult(opened);
  TVazArchiveDamage damage = ReadArchiveDamage(Handler, -1);
  Archive.SetArchiveDamage(std::move(damage.Errors), std::move(damage.Warnings));
  Archive.SetOpenedInOnePass(true);
}

void OpenSevenzipArchive(TVazCompressionArchive& Archive, IInArchive* Handler, TComPtr<TVazSevenzipInStream> Stream,
                         const TVazKeptFailures& Failures) {
  TComPtr<TVazSevenzipOpenCallback> callback(new TVazSevenzipOpenCallback(&Archive));
  callback->KeepFailuresIn(Failures);
  Stream->KeepFailuresIn(Failures);
  TransferCompressionSettings(Archive, Handler);
  const UInt64 maxCheckStart = kMaxCheckStartPosition;
  UInt64 size = 0;
  const bool sized = Stream->Seek(0, kSeekEnd, &size) == S_OK && Stream->Seek(0, kSeekSet, nullptr) == S_OK;
  Archive.SetArchiveDamage({}, {});
  Failures->Clear();
  const HRESULT opened = Handler->Open(Stream.Get(), &maxCheckStart, callback.Get());
  Failures->RaiseFor(opened);
  CheckSevenzipResult(opened);
  TVazArchiveDamage damage = ReadArchiveDamage(Handler, sized ? static_cast<int64_t>(size) : -1,
                                               [&](int64_t From) { return ZerosFrom(Stream.Get(), From, size); });
  Archive.SetArchiveDamage(std::move(damage.Errors), std::move(damage.Warnings));
}

void LoadSevenzipItem(IInArchive* Handler, UInt32 Entry, TVazCompressionItem& Item) {
  LoadItemFromArchive(Handler, static_cast<int32_t>(Entry), Item);
}

void ListSevenzipArchive(TVazCompressionArchive& Archive, IInArchive* Handler,
                         const std::function<void(std::unique_ptr<TVazCompressionItem>)>& Append) {
  UInt32 count = 0;
  CheckSevenzipCall(Handler->GetNumberOfItems(&count));
  // Read in one pass, a tar knows its items only as the extraction reaches them.
  if (count == kUnknownItemCount) return;
  // A handler that read its archive in one pass may not keep what it read: its items hold
  // their values. The others' items read them from the handler as they are asked for.
  TVazHandlerEntries* entries = nullptr;
  if (!Archive.OpenedInOnePass()) {
    auto made = std::make_unique<TVazHandlerEntries>(TComPtr<IInArchive>(Handler), count);
    entries = made.get();
    Archive.SetListedEntries(std::move(made));
  }
  for (UInt32 i = 0; i < count; ++i) {
    std::unique_ptr<TVazCompressionItem> item = Archive.CreateItem();
    if (entries)
      TVazListedItems::Attach(*item, i, entries->Learn(i));
    else
      LoadItemFromArchive(Handler, static_cast<int32_t>(i), *item);
    Append(std::move(item));
  }
}

void ExtractSevenzipItems(TVazCompressionArchive& Archive, IInArchive* Handler, const TVazKeptFailures& Failures,
                          bool All, const std::function<int32_t(UInt32 Entry)>& LearnEntry) {
  UInt32 count = 0;
  CheckSevenzipCall(Handler->GetNumberOfItems(&count));
  const bool learning = count == kUnknownItemCount;
  if (learning) count = 0;
  // Without a listing there is nothing to select: an extraction of all that extracts nothing
  // would pass for success.
  if (All && count > 0 && Archive.ItemCount() == 0) {
    const std::string name = Archive.VolumeCount() > 0 ? Archive.Volumes(0).FileName() : std::string();
    throw EVazCompressionError("Nothing to extract from " + (name.empty() ? std::string("the archive") : name) +
                               ": its items are not listed (ListFiles comes first)");
  }
  std::vector<int32_t> itemOfEntry(count, -1);
  std::vector<UInt32> entries;
  for (int32_t i = 0; i < Archive.ItemCount(); ++i) {
    TVazCompressionItem& item = Archive.Items(i);
    if (All) item.SetSelected(true);
    const UInt32 entry = item.PackedIndex();
    if (!item.Selected() || entry >= count || itemOfEntry[entry] != -1) continue;
    itemOfEntry[entry] = i;
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end());

  TVazArchiveDamage elsewhere;
  Failures->Clear();
  // Read in one pass, the archive has one handler and one order.
  std::optional<HRESULT> parallel =
      learning ? std::nullopt : ExtractInParallel(Archive, Handler, entries, itemOfEntry, Failures, elsewhere);
  HRESULT result = S_OK;
  if (parallel) {
    result = *parallel;
  } else {
    TComPtr<TVazSevenzipExtractCallback> callback(new TVazSevenzipExtractCallback(&Archive, std::move(itemOfEntry)));
    callback->KeepFailuresIn(Failures);
    if (learning) callback->SetOnNewEntry(LearnEntry);
    // Every entry, as the handler reaches them, when it does not know them beforehand.
    result = learning ? Handler->Extract(nullptr, kUnknownItemCount, 0, callback.Get())
                      : Handler->Extract(entries.data(), static_cast<UInt32>(entries.size()), 0, callback.Get());
    if (Failed(result)) callback->RemoveUnfinishedItem();
  }
  // Reading everything can show what opening could not: a cut at the end, a broken block.
  TVazArchiveDamage damage = ReadArchiveDamage(Handler, -1);
  Archive.AddArchiveDamage(damage.Errors, damage.Warnings);
  Archive.AddArchiveDamage(elsewhere.Errors, elsewhere.Warnings);
  Failures->RaiseFor(result);
  CheckSevenzipCall(result);
  Archive.CheckOperationSuccess();
  Archive.CheckArchiveDamage();
}

}  // namespace vaz
