#pragma once
// What the handlers of one extraction on several threads share: the user's events one call at
// a time, progress and ratio summed over the handlers, and one stop for all of them.
//
// Each handler reports in its own slot. A slot extracts one run of items after another; each
// run's callback announces the run with Total and then counts within it, as the library does
// for a whole extraction. A count that comes while another slot is reporting is kept and
// goes out with the next report (the handlers count many times per item); Flush reports
// what is left at the end.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "Types.h"

namespace vaz {

class TVazCompressionArchive;

class TVazExtractionGate {
 public:
  // Estimate: the size of everything to be extracted, the progress maximum until the runs
  // report their own totals.
  TVazExtractionGate(TVazCompressionArchive& Archive, size_t Slots, UInt64 Estimate);

  // Held around every call of a user event.
  std::mutex& Events() { return FEvents; }

  // A run of slot Slot starts; the library counts Total for what the engine estimated as
  // RunEstimate. Raises "User abort" when the extraction is stopped.
  void Total(size_t Slot, UInt64 Total, UInt64 RunEstimate);
  // Progress of the slot's run; OnProgress gets the sum over the slots, with Item (the slot's
  // current item) as the archive's current item. A cancellation stops every slot.
  void Completed(size_t Slot, const UInt64* Value, int32_t Item);
  void Ratio(size_t Slot, const UInt64* InSize, const UInt64* OutSize, int32_t Item);
  // Reports the sums once more where a count was kept back since the last report. Called
  // once every slot is done.
  void Flush();

  // Every slot stops at its next report (a cancellation, or a run that failed).
  void Stop() { FStopped.store(true); }
  bool Stopped() const;
  // Raises "User abort" when stopped.
  void CheckStopped() const;

 private:
  struct TSlot {
    // What finished runs counted (under FEvents), and what the current one counts (written by
    // the slot's own thread at any time, read under FEvents).
    UInt64 Done = 0, InDone = 0, OutDone = 0;
    std::atomic<UInt64> Current{0}, InCurrent{0}, OutCurrent{0};
  };
  UInt64 CompletedSum() const;
  // What all slots read in and wrote out so far.
  std::pair<UInt64, UInt64> RatioSums() const;

  TVazCompressionArchive& FArchive;
  std::mutex FEvents;
  std::vector<TSlot> FSlots;
  int64_t FMax;
  std::atomic<bool> FStopped{false};
  // A count kept back since the last report of its kind.
  std::atomic<bool> FCompletedKept{false}, FRatioKept{false};
  bool FInSeen = false, FOutSeen = false;  // under FEvents: the ratio has had that side
};

// Holds a gate's event lock for a user event. The events are short and come once per item from
// every handler: a thread first spins a little for the lock, as the holder is about to let it
// go, rather than sleep in the system and be woken at once.
class TVazEventHold {
 public:
  explicit TVazEventHold(std::mutex& Lock);
  ~TVazEventHold() { FLock.unlock(); }
  TVazEventHold(const TVazEventHold&) = delete;
  TVazEventHold& operator=(const TVazEventHold&) = delete;

 private:
  std::mutex& FLock;
};

// A slot of a gate, handed to the extract callback of one run.
struct TVazExtractionSlot {
  TVazExtractionGate* Gate = nullptr;
  size_t Slot = 0;
  UInt64 RunEstimate = 0;
};

}  // namespace vaz
