#pragma once
// Answers the library while it extracts: where each item goes, its outcome, progress, ratio
// and the password.
//
// The library calls it from its own threads, progress overlapping item calls; what it keeps
// between the calls of one item is atomic.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "ExtractionGate.h"
#include "ComObject.h"

namespace vaz {

class TVazCompressionArchive;

class TVazSevenzipExtractCallback final
    : public TVazComObject<IProgress, IArchiveExtractCallback, ICompressProgressInfo, ICryptoGetTextPassword> {
 public:
  // ItemOfEntry: for each entry number of the handler, the index of the archive's item that
  // stands for it, or -1. The library speaks in entry numbers; after items were dropped from an
  // update archive's list they differ from the list indices.
  // Slot: one run of an extraction on several threads; progress and ratio go to its gate,
  // which calls the events, and a stop of the gate ends the run.
  // The item streams it hands out keep their failures where it keeps its own.
  TVazSevenzipExtractCallback(TVazCompressionArchive* Archive, std::vector<int32_t> ItemOfEntry,
                              TVazExtractionSlot Slot = {});
  // The same for one of the runs of an extraction on several threads, which share the
  // extraction's ItemOfEntry: it stays where it is until the callback is gone.
  TVazSevenzipExtractCallback(TVazCompressionArchive* Archive, const std::vector<int32_t>* SharedItemOfEntry,
                              TVazExtractionSlot Slot);

  HRESULT SetTotal(UInt64 Total) override;
  HRESULT SetCompleted(const UInt64* CompleteValue) override;
  // An item the archive gives no target (OnExtract said no, or its name leads out of the
  // destination) is answered S_OK with no stream: the library then skips it, while any other
  // answer than S_OK would end the whole extraction.
  HRESULT GetStream(UInt32 Index, ISequentialOutStream** OutStream, Int32 AskExtractMode) override;
  HRESULT PrepareOperation(Int32 AskExtractMode) override;
  HRESULT SetOperationResult(Int32 OpRes) override;
  HRESULT SetRatioInfo(const UInt64* InSize, const UInt64* OutSize) override;
  HRESULT CryptoGetTextPassword(BSTR* Password) override;

  // For a handler that learns its entries as it reads them: makes the item of an entry number
  // past those known and returns its index.
  void SetOnNewEntry(std::function<int32_t(UInt32 Entry)> Value) { FOnNewEntry = std::move(Value); }

  // After a failed Extract: deletes the file of an item that was being written when the
  // library stopped, so that no partial file stays behind.
  void RemoveUnfinishedItem();

 protected:
  ~TVazSevenzipExtractCallback() override = default;

 private:
  static constexpr int64_t kNone = -1;
  // How the last GetStream was answered. An item refused a target gets no outcome; only an
  // item that was given a stream has a file of this extraction to finish or delete.
  enum TLastAnswer : uint8_t { laStream, laNoStream, laRefused };

  // The item of an entry; E_INVALIDARG (through the guard) for a number the handler does not
  // have, -1 for an entry without an item.
  int32_t ItemOfEntry(UInt32 Index);

  TVazCompressionArchive* FArchive;
  std::vector<int32_t> FItemOfEntry;
  const std::vector<int32_t>* FSharedItemOfEntry = nullptr;  // in place of FItemOfEntry when set
  std::function<int32_t(UInt32 Entry)> FOnNewEntry;
  const TVazExtractionSlot FSlot;
  // The item of the last GetStream, -1 for none.
  std::atomic<int32_t> FLastStream{-1};
  std::atomic<TLastAnswer> FLastAnswer{laNoStream};
  // The item whose stream was handed out and whose outcome has not come yet.
  std::atomic<int64_t> FUnfinished{kNone};
};

}  // namespace vaz
