/*
 * Finds the stream a library adapter works on and translates the library's seeks for it. A target
 * made from an archive and an index has no stream until the first Attach borrows the item's; one
 * made from a holder keeps that stream and skips the archive steps.
 */
#include "AdapterTarget.h"

#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/model/Errors.h>
#include "PropIds.h"

namespace vaz {

TVazAdapterTarget::TVazAdapterTarget(TVazCompressionArchive* AArchive, int32_t AItemIndex)
    : FArchive(AArchive), FItemIndex(AItemIndex) {}

TVazAdapterTarget::TVazAdapterTarget(TVazStreamHolder AStream) : FStream(std::move(AStream)) {}

TVazAdapterTarget::~TVazAdapterTarget() {
  try {
    // Runs even if Attach was never called; the index is checked against the count as it is now.
    if (FArchive && FItemIndex >= 0 && FItemIndex < FArchive->ItemCount()) FArchive->Items(FItemIndex).ReleaseStream();
  } catch (...) {
    // Nothing can be reported from here; the item keeps its stream until it is freed.
  }
}

TStream& TVazAdapterTarget::Attach() {
  if (FArchive) {
    // Set before the stream is requested, so the item is already current while its stream is
    // obtained.
    if (FTracksCurrentItem) FArchive->SetCurrentItemIndex(FItemIndex);
    if (!FStream) FStream = TVazStreamHolder::Lent(FArchive->Items(FItemIndex).Stream());
  }
  if (!FStream) throw EVazCompressionError("Sevenzip: Stream object is not assigned");
  return *FStream.Get();
}

void SeekForLibrary(TStream& Stream, Int64 offset, UInt32 origin, UInt64* newPosition) {
  TSeekOrigin from;
  switch (origin) {
    case kSeekSet: from = TSeekOrigin::soBeginning; break;
    case kSeekCurrent: from = TSeekOrigin::soCurrent; break;
    case kSeekEnd: from = TSeekOrigin::soEnd; break;
    default: throw EArgumentException("Invalid seek origin");
  }
  const int64_t position = Stream.Seek(offset, from);
  if (newPosition) *newPosition = static_cast<UInt64>(position);
}

}  // namespace vaz
