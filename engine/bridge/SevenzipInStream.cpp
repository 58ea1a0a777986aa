#include "SevenzipInStream.h"

#include <algorithm>
#include <climits>

namespace vaz {

TVazSevenzipInStream::TVazSevenzipInStream(TVazCompressionArchive* Archive, int32_t ItemIndex)
    : FTarget(Archive, ItemIndex) {}

TVazSevenzipInStream::TVazSevenzipInStream(TVazStreamHolder Stream) : FTarget(std::move(Stream)) {}

HRESULT TVazSevenzipInStream::Read(void* Data, UInt32 Size, UInt32* ProcessedSize) {
  return Guarded([&] {
    if (ProcessedSize) *ProcessedSize = 0;
    TStream& stream = FTarget.Attach();
    const auto count = static_cast<int32_t>(std::min<UInt32>(Size, INT32_MAX));
    const int32_t done = stream.Read(Data, count);
    if (ProcessedSize) *ProcessedSize = static_cast<UInt32>(std::max(done, 0));
  });
}

HRESULT TVazSevenzipSequentialInStream::Read(void* Data, UInt32 Size, UInt32* ProcessedSize) {
  return Guarded([&] {
    if (ProcessedSize) *ProcessedSize = 0;
    const int32_t done = FTarget.Attach().Read(Data, static_cast<int32_t>(std::min<UInt32>(Size, INT32_MAX)));
    if (ProcessedSize) *ProcessedSize = static_cast<UInt32>(std::max(done, 0));
  });
}

HRESULT TVazSevenzipInStream::Seek(Int64 Offset, UInt32 Origin, UInt64* NewPosition) {
  return Guarded([&] { SeekForLibrary(FTarget.Attach(), Offset, Origin, NewPosition); });
}

HRESULT TVazSevenzipInStream::GetSize(UInt64* Size) {
  return Guarded([&] {
    TStream& stream = FTarget.Attach();
    const int64_t total = stream.GetSize();
    if (Size) *Size = static_cast<UInt64>(total);
  });
}

}  // namespace vaz
