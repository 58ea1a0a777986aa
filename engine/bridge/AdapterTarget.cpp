#include "engine/bridge/AdapterTarget.h"

#include "engine/model/CompressionArchive.h"
#include "engine/model/Errors.h"
#include "sevenzip/PropIds.h"

namespace vaz {

TVazAdapterTarget::TVazAdapterTarget(TVazCompressionArchive* AArchive, int32_t AItemIndex)
    : FArchive(AArchive), FItemIndex(AItemIndex) {}

TVazAdapterTarget::TVazAdapterTarget(TStream* AStream, bool AOwnsStream) : FStream(AStream), FOwnsStream(AOwnsStream) {}

TVazAdapterTarget::~TVazAdapterTarget() {
  try {
    if (FArchive) {
      if (FItemIndex >= 0 && FItemIndex < FArchive->ItemCount()) FArchive->Items(FItemIndex).ReleaseStream();
    } else if (FOwnsStream) {
      delete FStream;
    }
  } catch (...) {
    // Nothing can be reported from here; the item keeps its stream until it is freed.
  }
}

TStream& TVazAdapterTarget::Attach() {
  if (FArchive) {
    FArchive->SetCurrentItemIndex(FItemIndex);
    if (!FStream) FStream = FArchive->Items(FItemIndex).Stream();
  }
  if (!FStream) throw EVazCompressionError("Sevenzip: Stream object is not assigned");
  return *FStream;
}

TSeekOrigin SeekOriginFromLibrary(UInt32 Origin) {
  switch (Origin) {
    case kSeekSet: return TSeekOrigin::soBeginning;
    case kSeekCurrent: return TSeekOrigin::soCurrent;
    case kSeekEnd: return TSeekOrigin::soEnd;
    default: throw EArgumentException("Invalid seek origin");
  }
}

}  // namespace vaz
