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

}  // namespace vaz
