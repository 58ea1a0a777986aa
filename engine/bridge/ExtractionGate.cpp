/*
 * Combines the reports of several extraction slots into single progress and ratio events. Each
 * slot updates its own counters under FEvents and the sums are passed on under the same lock; an
 * event that answers false sets the shared stop flag, so other slots raise at their next report.
 */
#include "ExtractionGate.h"

#include "ProgressReport.h"
#include <vazarchive/model/CompressionArchive.h>

namespace vaz {

TVazExtractionGate::TVazExtractionGate(TVazCompressionArchive& Archive, size_t Slots, UInt64 Estimate)
    : FArchive(Archive), FSlots(Slots), FMax(static_cast<int64_t>(Estimate)) {
  FArchive.SetProgressMax(FMax);
}

bool TVazExtractionGate::Stopped() const { return FStopped.load() || FArchive.CancelCurrentOperation(); }

void TVazExtractionGate::CheckStopped() const {
  if (Stopped()) RaiseUserAbort();
}

void TVazExtractionGate::Total(size_t Slot, UInt64 Total, UInt64 RunEstimate) {
  {
    std::lock_guard<std::mutex> lock(FEvents);
    TSlot& slot = FSlots[Slot];
    // Moves the previous run's counts into the finished part, so the new run can count from zero
    // without the sum falling back.
    slot.Done += slot.Current, slot.Current = 0;
    slot.InDone += slot.InCurrent, slot.InCurrent = 0;
    slot.OutDone += slot.OutCurrent, slot.OutCurrent = 0;
    // Replaces the estimate with the real total: a maximum of 1000 with a run estimated at 300 but
    // reported as 350 becomes 1050.
    FMax += static_cast<int64_t>(Total) - static_cast<int64_t>(RunEstimate);
    FArchive.SetProgressMax(FMax);
  }
  CheckStopped();
}

void TVazExtractionGate::Completed(size_t Slot, const UInt64* Value, int32_t Item) {
  if (!Value) return;
  CheckStopped();
  bool go = true;
  {
    std::lock_guard<std::mutex> lock(FEvents);
    FSlots[Slot].Current = *Value;
    UInt64 sum = 0;
    for (const TSlot& slot : FSlots) sum += slot.Done + slot.Current;
    if (Item >= 0) FArchive.SetCurrentItemIndex(Item);
    go = FArchive.NotifyProgress(static_cast<int64_t>(sum), FMax);
  }
  if (!go) {
    Stop();
    RaiseUserAbort();
  }
}

void TVazExtractionGate::Ratio(size_t Slot, const UInt64* InSize, const UInt64* OutSize, int32_t Item) {
  CheckStopped();
  bool go = true;
  {
    std::lock_guard<std::mutex> lock(FEvents);
    TSlot& slot = FSlots[Slot];
    if (InSize) slot.InCurrent = *InSize;
    if (OutSize) slot.OutCurrent = *OutSize;
    UInt64 in = 0, out = 0;
    for (const TSlot& s : FSlots) in += s.InDone + s.InCurrent, out += s.OutDone + s.OutCurrent;
    if (Item >= 0) FArchive.SetCurrentItemIndex(Item);
    // A size the library did not give is passed as -1, even if earlier reports left a sum.
    go = FArchive.NotifyRatio(InSize ? static_cast<int64_t>(in) : -1, OutSize ? static_cast<int64_t>(out) : -1);
  }
  if (!go) {
    Stop();
    RaiseUserAbort();
  }
}

}  // namespace vaz
