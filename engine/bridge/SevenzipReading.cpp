#include "SevenzipReading.h"

#include <algorithm>
#include <vector>

#include "ItemLoader.h"
#include "ResultCheck.h"
#include "SettingsTransfer.h"
#include "SevenzipExtractCallback.h"
#include "SevenzipOpenCallback.h"

namespace vaz {

namespace {

// How far into a file the library looks for a signature.
constexpr UInt64 kMaxCheckStartPosition = 4 * 1024 * 1024;

}  // namespace

std::unique_ptr<TVazDynamicSplitStream> ArchiveVolumeStream(TVazCompressionArchive& Archive, bool ForcePosition) {
  auto stream = std::make_unique<TVazDynamicSplitStream>(ForcePosition);
  stream->SetOnVolume([&Archive](int32_t Index) { return Archive.ProvideVolumeStream(Index); });
  stream->SetOnVolumeMaxSize([&Archive](int32_t Index) { return Archive.ProvideVolumeMaxSize(Index); });
  return stream;
}

void OpenSevenzipArchive(TVazCompressionArchive& Archive, IInArchive* Handler, TComPtr<IInStream> Stream) {
  TComPtr<IArchiveOpenCallback> callback(new TVazSevenzipOpenCallback(&Archive));
  TransferCompressionSettings(Archive, Handler);
  const UInt64 maxCheckStart = kMaxCheckStartPosition;
  CheckSevenzipResult(Handler->Open(Stream.Get(), &maxCheckStart, callback.Get()));
}

void ListSevenzipArchive(TVazCompressionArchive& Archive, IInArchive* Handler,
                         const std::function<void(std::unique_ptr<TVazCompressionItem>)>& Append) {
  UInt32 count = 0;
  CheckSevenzipCall(Handler->GetNumberOfItems(&count));
  for (UInt32 i = 0; i < count; ++i) {
    std::unique_ptr<TVazCompressionItem> item = Archive.CreateItem();
    LoadItemFromArchive(Handler, static_cast<int32_t>(i), *item);
    Append(std::move(item));
  }
}

void ExtractSevenzipItems(TVazCompressionArchive& Archive, IInArchive* Handler, bool All) {
  UInt32 count = 0;
  CheckSevenzipCall(Handler->GetNumberOfItems(&count));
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

  TComPtr<TVazSevenzipExtractCallback> callback(new TVazSevenzipExtractCallback(&Archive, std::move(itemOfEntry)));
  const HRESULT result = Handler->Extract(entries.data(), static_cast<UInt32>(entries.size()), 0, callback.Get());
  if (Failed(result)) callback->RemoveUnfinishedItem();
  CheckSevenzipCall(result);
  Archive.CheckOperationSuccess();
}

}  // namespace vaz
