#include "ExtractionGate.h"

#include "ProgressReport.h"
#include <vazarchive/model/CompressionArchive.h>

namespace vaz {

TVazExtractionGate::TVazExtractionGate(TVazCompressionArchive& Archive, size_t Slots, UInt64 Estimate)
    : FArchive(Archive), FSlots(Slots), FMax(static_cast<int64_t>(Estimate)) {
  FArchive.SetProgressMax(FMax);
}

TVazEventHold::TVazEventHold(std::mutex& Lock) : FLock(Lock) {
  // About the time of a short event: past it the holder is likely busy and sleeping is better.
  constexpr int kSpins = 200;
  for (int i = 0; i < kSpins; ++i) {
    if (FLock.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  FLock.lock();
}

bool TVazExtractionGate::Stopped() const { return FStopped.load() || FArchive.CancelCurrentOperation(); }

void TVazExtractionGate::CheckStopped() const {
  if (Stopped()) RaiseUserAbort();
}

void TVazExtractionGate::Total(size_t Slot, UInt64 Total, UInt64 RunEstimate) {
  {
    std::lock_guard<std::mutex> lock(FEvents);
    TSlot& slot = FSlots[Slot];
    slot.Done += slot.Current.exchange(0);
    slot.InDone += slot.InCurrent.exchange(0);
    slot.OutDone += slot.OutCurrent.exchange(0);
    FMax += static_cast<int64_t>(Total) - static_cast<int64_t>(RunEstimate);
    FArchive.SetProgressMax(FMax);
  }
  CheckStopped();
}

UInt64 TVazExtractionGate::CompletedSum() const {
  UInt64 sum = 0;
  for (const TSlot& slot : FSlots) sum += slot.Done + slot.Current.load();
  return sum;
}

std::pair<UInt64, UInt64> TVazExtractionGate::RatioSums() const {
  UInt64 in = 0, out = 0;
  for (const TSlot& slot : FSlots) in += slot.InDone + slot.InCurrent.load(), out += slot.OutDone + slot.OutCurrent.load();
  return {in, out};
}

void TVazExtractionGate::Completed(size_t Slot, const UInt64* Value, int32_t Item) {
  if (!Value) return;
  CheckStopped();
  FSlots[Slot].Current.store(*Value);
  bool go = true;
  {
    std::unique_lock<std::mutex> lock(FEvents, std::try_to_lock);
    if (!lock.owns_lock()) {
      FCompletedKept.store(true);
      return;
    }
    FCompletedKept.store(false);
    if (Item >= 0) FArchive.SetCurrentItemIndex(Item);
    go = FArchive.NotifyProgress(static_cast<int64_t>(CompletedSum()), FMax);
  }
  if (!go) {
    Stop();
    RaiseUserAbort();
  }
}

void TVazExtractionGate::Ratio(size_t Slot, const UInt64* InSize, const UInt64* OutSize, int32_t Item) {
  CheckStopped();
  TSlot& own = FSlots[Slot];
  if (InSize) own.InCurrent.store(*InSize);
  if (OutSize) own.OutCurrent.store(*OutSize);
  bool go = true;
  {
    std::unique_lock<std::mutex> lock(FEvents, std::try_to_lock);
    if (!lock.owns_lock()) {
      FRatioKept.store(true);
      return;
    }
    FRatioKept.store(false);
    FInSeen = FInSeen || InSize;
    FOutSeen = FOutSeen || OutSize;
    const auto [in, out] = RatioSums();
    if (Item >= 0) FArchive.SetCurrentItemIndex(Item);
    go = FArchive.NotifyRatio(InSize ? static_cast<int64_t>(in) : -1, OutSize ? static_cast<int64_t>(out) : -1);
  }
  if (!go) {
    Stop();
    RaiseUserAbort();
  }
}

void TVazExtractionGate::Flush() {
  std::lock_guard<std::mutex> lock(FEvents);
  if (FCompletedKept.exchange(false)) (void)FArchive.NotifyProgress(static_cast<int64_t>(CompletedSum()), FMax);
  if (FRatioKept.exchange(false) && (FInSeen || FOutSeen)) {
    const auto [in, out] = RatioSums();
    (void)FArchive.NotifyRatio(FInSeen ? static_cast<int64_t>(in) : -1, FOutSeen ? static_cast<int64_t>(out) : -1);
  }
}

}  // namespace vaz
