#pragma once
// The stream behind a library stream adapter: either a plain stream, or the stream of one item
// of an archive, attached on first use so that an item's file is opened only when the library
// really reads or writes it.
#include <cstdint>

#include <vazarchive/model/StreamHolder.h>
#include <vazarchive/platform/Stream.h>
#include "Types.h"

namespace vaz {

class TVazCompressionArchive;

class TVazAdapterTarget {
 public:
  TVazAdapterTarget(TVazCompressionArchive* AArchive, int32_t AItemIndex);
  explicit TVazAdapterTarget(TVazStreamHolder AStream);
  // Releases the item's stream; a plain stream goes with its holder. Never throws: it runs when
  // the library drops its last reference.
  ~TVazAdapterTarget();
  TVazAdapterTarget(const TVazAdapterTarget&) = delete;
  TVazAdapterTarget& operator=(const TVazAdapterTarget&) = delete;

  // Before every operation: makes the item the archive's current one and opens its stream;
  // "Sevenzip: Stream object is not assigned" when there is none.
  TStream& Attach();
  TStream* Stream() const { return FStream.Get(); }
  // Off: the current item is left to the one who calls the events (extraction on several
  // threads, where each event sets it for the item it concerns).
  void SetTracksCurrentItem(bool Value) { FTracksCurrentItem = Value; }

 private:
  TVazCompressionArchive* FArchive = nullptr;
  int32_t FItemIndex = -1;
  TVazStreamHolder FStream;  // an item's is lent by the item
  bool FTracksCurrentItem = true;
};

// Seeks Stream as the library asks (origin 0, 1, 2; EArgumentException for another) and stores
// the new position when newPosition is given.
void SeekForLibrary(TStream& Stream, Int64 offset, UInt32 origin, UInt64* newPosition);

}  // namespace vaz
