#pragma once
// The library reads through this adapter straight from a stream, or from an archive item's
// stream (the data of an item being written). Reference-counted. What the stream raises (a
// file that cannot be read, a nested archive's decoder that met damaged data) is kept
// (ComObject.h) and raised by whoever called the library, in place of its bare result code.
#include <cstdint>

#include "AdapterTarget.h"
#include "ComObject.h"

namespace vaz {

class TVazSevenzipInStream final : public TVazComObject<ISequentialInStream, IInStream, IStreamGetSize> {
 public:
  TVazSevenzipInStream(TVazCompressionArchive* Archive, int32_t ItemIndex);
  explicit TVazSevenzipInStream(TVazStreamHolder Stream);

  HRESULT Read(void* Data, UInt32 Size, UInt32* ProcessedSize) override;
  HRESULT Seek(Int64 Offset, UInt32 Origin, UInt64* NewPosition) override;
  HRESULT GetSize(UInt64* Size) override;

 protected:
  ~TVazSevenzipInStream() override = default;

 private:
  TVazAdapterTarget FTarget;
};

// For a stream that goes one way (standard input): the library is offered neither seeking nor
// a size, so it reads the data in one pass to its end.
class TVazSevenzipSequentialInStream final : public TVazComObject<ISequentialInStream> {
 public:
  TVazSevenzipSequentialInStream(TVazCompressionArchive* Archive, int32_t ItemIndex) : FTarget(Archive, ItemIndex) {}
  explicit TVazSevenzipSequentialInStream(TStream* Stream) : FTarget(TVazStreamHolder::Lent(Stream)) {}

  HRESULT Read(void* Data, UInt32 Size, UInt32* ProcessedSize) override;

 protected:
  ~TVazSevenzipSequentialInStream() override = default;

 private:
  TVazAdapterTarget FTarget;
};

}  // namespace vaz
