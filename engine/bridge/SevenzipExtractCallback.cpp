/*
 * Answers the library's calls while it extracts and turns them into targets, outcomes and progress
 * on the archive's items. GetStream translates an entry number into an item index, prepares the
 * target and notes in three atomics which item it was, how it was answered and whether a stream is
 * still open. SetOperationResult carries no index, so it relies on those notes and has to follow
 * the GetStream it belongs to. Progress and ratio go to the slot's gate when there is one,
 * otherwise straight to the archive. When the extraction fails, RemoveUnfinishedItem uses the last
 * note to delete the file left half written.
 */
#include "SevenzipExtractCallback.h"

#include "CallbackItem.h"
#include "ProgressReport.h"
#include "SevenzipOutStream.h"
#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/platform/Errors.h>
#include "ComPtr.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {

TVazSevenzipExtractCallback::TVazSevenzipExtractCallback(TVazCompressionArchive* Archive,
                                                         std::vector<int32_t> ItemOfEntry, TVazExtractionSlot Slot)
    : FArchive(Archive), FItemOfEntry(std::move(ItemOfEntry)), FSlot(Slot) {}

TVazSevenzipExtractCallback::TVazSevenzipExtractCallback(TVazCompressionArchive* Archive,
                                                         const std::vector<int32_t>* SharedItemOfEntry,
                                                         TVazExtractionSlot Slot)
    : FArchive(Archive), FSharedItemOfEntry(SharedItemOfEntry), FSlot(Slot) {}

int32_t TVazSevenzipExtractCallback::ItemOfEntry(UInt32 Index) {
  // Such a handler names its entries in order, one GetStream each.
  if (!FSharedItemOfEntry && Index >= FItemOfEntry.size() && FOnNewEntry) {
    // Numbers skipped on the way stay -1, entries without an item: with 2 known entries and Index
    // 4 the list grows to 5, and 2 and 3 hold -1. The slot exists before the function runs, so if
    // that throws, the entry stays -1 and is not asked for again.
    FItemOfEntry.resize(static_cast<size_t>(Index) + 1, -1);
    FItemOfEntry[Index] = FOnNewEntry(Index);
  }
  const std::vector<int32_t>& items = FSharedItemOfEntry ? *FSharedItemOfEntry : FItemOfEntry;
  if (Index >= items.size()) throw EArgumentException("Entry " + std::to_string(Index) + " out of range");
  return items[Index];
}

HRESULT TVazSevenzipExtractCallback::SetTotal(UInt64 Total) {
  return Guarded([&] {
    if (FSlot.Gate) FSlot.Gate->Total(FSlot.Slot, Total, FSlot.RunEstimate);
    else ReportTotal(*FArchive, Total);
  });
}

HRESULT TVazSevenzipExtractCallback::SetCompleted(const UInt64* CompleteValue) {
  return Guarded([&] {
    if (FSlot.Gate) FSlot.Gate->Completed(FSlot.Slot, CompleteValue, FLastStream.load());
    else ReportCompleted(*FArchive, CompleteValue);
  });
}

HRESULT TVazSevenzipExtractCallback::SetRatioInfo(const UInt64* InSize, const UInt64* OutSize) {
  return Guarded([&] {
    if (FSlot.Gate) FSlot.Gate->Ratio(FSlot.Slot, InSize, OutSize, FLastStream.load());
    else ReportRatio(*FArchive, InSize, OutSize);
  });
}

HRESULT TVazSevenzipExtractCallback::GetStream(UInt32 Index, ISequentialOutStream** OutStream, Int32 AskExtractMode) {
  return Guarded([&]() -> HRESULT {
    // Cleared first, so that every early return below leaves the library without a stream.
    if (OutStream) *OutStream = nullptr;
    const int32_t itemIndex = ItemOfEntry(Index);
    // Noted before the mode is looked at: a tested item gets no stream, yet its outcome must still
    // find it.
    FLastStream.store(itemIndex);
    FLastAnswer.store(laNoStream);
    switch (AskExtractMode) {
      case NAskMode::kExtract: break;
      case NAskMode::kTest:
      case NAskMode::kSkip: return S_OK;
      default: return E_INVALIDARG;
    }
    // Solid formats may name entries that were not asked for; they have no target.
    TVazCompressionItem* item = itemIndex < 0 ? nullptr : &CallbackItem(*FArchive, static_cast<UInt32>(itemIndex));
    if (!item || !item->PrepareExtraction(itemIndex)) {
      FLastAnswer.store(laRefused);
      // A refused item keeps its refusal and outcome, nothing of its target.
      if (item) item->ReleaseExtractionTarget();
      return S_OK;
    }
    // A directory has no data: it exists once its target is prepared, and a stream would make
    // a plain file of that name when none was created.
    if (!OutStream || item->Directory()) return S_OK;
    TComPtr<TVazSevenzipOutStream> stream(new TVazSevenzipOutStream(FArchive, itemIndex));
    stream->SetTracksCurrentItem(!FSlot.Gate);
    stream->KeepFailuresIn(Failures());
    // From here until its outcome arrives, this item's file counts as partial and
    // RemoveUnfinishedItem would delete it.
    FUnfinished.store(itemIndex);
    FLastAnswer.store(laStream);
    *OutStream = stream.Detach();
    return S_OK;
  });
}

HRESULT TVazSevenzipExtractCallback::PrepareOperation(Int32) { return S_OK; }

HRESULT TVazSevenzipExtractCallback::SetOperationResult(Int32 OpRes) {
  return Guarded([&] {
    const TLastAnswer answer = FLastAnswer.load();
    const int32_t index = FLastStream.load();
    if (answer == laRefused || index < 0) return;
    TVazCompressionItem& item = CallbackItem(*FArchive, static_cast<UInt32>(index));
    int64_t expected = index;
    // Clears the mark only if it names this item. With 7 marked, an outcome for directory 8, which
    // had no stream, leaves the 7 in place.
    FUnfinished.compare_exchange_strong(expected, kNone);
    const bool wrote = answer == laStream;
    switch (OpRes) {
      case NOperationResult::kOK:
        item.SetOperationSuccess(osOK);
        if (wrote) item.ApplyFileTimes();
        // Done with: the item keeps its outcome, not its work state. One that failed on the way
        // keeps its target for the message that names it.
        if (item.OperationSuccess() == osOK) item.ReleaseExtractionTarget();
        return;
      case NOperationResult::kUnsupportedMethod: item.SetOperationSuccess(osUnsupportedMethod); break;
      case NOperationResult::kDataError: item.SetOperationSuccess(osDataError); break;
      case NOperationResult::kCRCError: item.SetOperationSuccess(osCRCError); break;
      case NOperationResult::kUnavailable: item.SetOperationSuccess(osUnavailable); break;
      case NOperationResult::kUnexpectedEnd: item.SetOperationSuccess(osUnexpectedEnd); break;
      case NOperationResult::kDataAfterEnd: item.SetOperationSuccess(osDataAfterEnd); break;
      case NOperationResult::kIsNotArc: item.SetOperationSuccess(osIsNotArchive); break;
      case NOperationResult::kHeadersError: item.SetOperationSuccess(osHeadersError); break;
      // What was written with a wrong password is garbage.
      case NOperationResult::kWrongPassword: item.SetOperationSuccess(osWrongPassword); break;
      // A code not listed still counts as a failure, so a file written for it is deleted below.
      default: item.SetOperationSuccess(osUnknownError); break;
    }
    // A tested item or a directory got no stream, so a file at its target is not from this
    // extraction and must stay.
    if (!wrote) return;
    item.ReleaseStream();
    item.RemoveExtractedFile();
  });
}

HRESULT TVazSevenzipExtractCallback::CryptoGetTextPassword(BSTR* Password) {
  return Guarded([&] {
    if (Password) *Password = AllocSecretBStr(FArchive->Password());
  });
}

void TVazSevenzipExtractCallback::RemoveUnfinishedItem() {
  // Taking the index and clearing it in one step makes a second call do nothing. This method runs
  // outside the guard, so an exception here reaches its caller.
  const int64_t index = FUnfinished.exchange(kNone);
  if (index == kNone || index >= FArchive->ItemCount()) return;
  TVazCompressionItem& item = FArchive->Items(static_cast<int32_t>(index));
  item.ReleaseStream();
  item.RemoveExtractedFile();
}

}  // namespace vaz
