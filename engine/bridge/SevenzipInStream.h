#pragma once
// The library reads through this adapter straight from a stream, or from an archive item's
// stream (the data of an item being written). Reference-counted.
#include <cstdint>

#include "AdapterTarget.h"
#include "SafecallObject.h"

namespace vaz {

class TVazSevenzipInStream final : public TVazComObject<ISequentialInStream, IInStream, IStreamGetSize> {
 public:
  TVazSevenzipInStream(TVazCompressionArchive* AArchive, int32_t AItemIndex);
  TVazSevenzipInStream(TStream* AStream, bool AOwnsStream);

  HRESULT Read(void* data, UInt32 size, UInt32* processedSize) override;
  HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) override;
  HRESULT GetSize(UInt64* size) override;

 protected:
  ~TVazSevenzipInStream() override = default;

 private:
  TVazAdapterTarget FTarget;
};

// For a stream that goes one way (standard input): the library is offered neither seeking nor
// a size, so it reads the data in one pass to its end.
class TVazSevenzipSequentialInStream final : public TVazComObject<ISequentialInStream> {
 public:
  TVazSevenzipSequentialInStream(TVazCompressionArchive* AArchive, int32_t AItemIndex) : FTarget(AArchive, AItemIndex) {}
  explicit TVazSevenzipSequentialInStream(TStream* AStream) : FTarget(AStream, false) {}

  HRESULT Read(void* data, UInt32 size, UInt32* processedSize) override;

 protected:
  ~TVazSevenzipSequentialInStream() override = default;

 private:
  TVazAdapterTarget FTarget;
};

}  // namespace vaz
