#include "SevenzipOutStream.h"

#include <algorithm>
#include <climits>

namespace vaz {

TVazSevenzipOutStream::TVazSevenzipOutStream(TVazCompressionArchive* AArchive, int32_t AItemIndex)
    : FTarget(AArchive, AItemIndex) {}

TVazSevenzipOutStream::TVazSevenzipOutStream(TStream* AStream, bool AOwnsStream, bool ATruncateOnRelease)
    : FTarget(AStream, AOwnsStream), FTruncateOnRelease(ATruncateOnRelease) {}

TVazSevenzipOutStream::~TVazSevenzipOutStream() {
  if (FTruncateOnRelease && FTarget.Stream()) {
    try {
      FTarget.Stream()->SetSize(FMaximumPosition);
    } catch (...) {
      // Released by the library: there is no caller left to tell.
    }
  }
}

void TVazSevenzipOutStream::NoteEnd(int64_t End) {
  if (FTruncateOnRelease) FMaximumPosition = std::max(FMaximumPosition, End);
}

HRESULT TVazSevenzipOutStream::Write(const void* data, UInt32 size, UInt32* processedSize) {
  return Guarded([&] {
    if (processedSize) *processedSize = 0;
    TStream& stream = FTarget.Attach();
    // A short write is allowed; the library writes the rest in a further call.
    const auto count = static_cast<int32_t>(std::min<UInt32>(size, INT32_MAX));
    const int32_t done = stream.Write(data, count);
    if (processedSize) *processedSize = static_cast<UInt32>(std::max(done, 0));
    if (FTruncateOnRelease) NoteEnd(stream.Position());
  });
}

HRESULT TVazSevenzipSequentialOutStream::Write(const void* data, UInt32 size, UInt32* processedSize) {
  return Guarded([&] {
    if (processedSize) *processedSize = 0;
    const int32_t done = FTarget.Attach().Write(data, static_cast<int32_t>(std::min<UInt32>(size, INT32_MAX)));
    if (processedSize) *processedSize = static_cast<UInt32>(std::max(done, 0));
  });
}

HRESULT TVazSevenzipOutStream::Seek(Int64 offset, UInt32 origin, UInt64* newPosition) {
  return Guarded([&] { SeekForLibrary(FTarget.Attach(), offset, origin, newPosition); });
}

HRESULT TVazSevenzipOutStream::SetSize(UInt64 newSize) {
  return Guarded([&] {
    TStream& stream = FTarget.Attach();
    stream.SetSize(static_cast<int64_t>(newSize));
    NoteEnd(static_cast<int64_t>(newSize));
  });
}

}  // namespace vaz
