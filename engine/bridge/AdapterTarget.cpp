#include "AdapterTarget.h"

#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/model/Errors.h>
#include "PropIds.h"

namespace vaz {

TVazAdapterTarget::TVazAdapterTarget(TVazCompressionArchive* Archive, int32_t ItemIndex)
    : FArchive(Archive), FItemIndex(ItemIndex) {}

TVazAdapterTarget::TVazAdapterTarget(TVazStreamHolder Stream) : FStream(std::move(Stream)) {}

TVazAdapterTarget::~TVazAdapterTarget() {
  try {
    if (FArchive && FItemIndex >= 0 && FItemIndex < FArchive->ItemCount()) FArchive->Items(FItemIndex).ReleaseStream();
  } catch (...) {
    // Nothing can be reported from here; the item keeps its stream until it is freed.
  }
}

TStream& TVazAdapterTarget::Attach() {
  if (FArchive) {
    if (FTracksCurrentItem) FArchive->SetCurrentItemIndex(FItemIndex);
    if (!FStream) FStream = TVazStreamHolder::Lent(FArchive->Items(FItemIndex).Stream());
  }
  if (!FStream) throw EVazCompressionError("Sevenzip: Stream object is not assigned");
  return *FStream.Get();
}

void SeekForLibrary(TStream& Stream, Int64 Offset, UInt32 Origin, UInt64* NewPosition) {
  TSeekOrigin from;
  switch (Origin) {
    case kSeekSet: from = TSeekOrigin::soBeginning; break;
    case kSeekCurrent: from = TSeekOrigin::soCurrent; break;
    case kSeekEnd: from = TSeekOrigin::soEnd; break;
    default: throw EArgumentException("Invalid seek origin");
  }
  const int64_t position = Stream.Seek(Offset, from);
  if (NewPosition) *NewPosition = static_cast<UInt64>(position);
}

}  // namespace vaz
