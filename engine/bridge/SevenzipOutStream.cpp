#include "SevenzipOutStream.h"

#include <algorithm>
#include <climits>

namespace vaz {

TVazSevenzipOutStream::TVazSevenzipOutStream(TVazCompressionArchive* Archive, int32_t ItemIndex)
    : FTarget(Archive, ItemIndex) {}

namespace {

// At least the 128 KiB a file system reads ahead and writes back at once.
constexpr size_t kGatherSize = 256 * 1024;

}  // namespace

TVazSevenzipOutStream::TVazSevenzipOutStream(TVazStreamHolder Stream, bool TruncateOnRelease)
    : FTarget(std::move(Stream)), FTruncateOnRelease(TruncateOnRelease) {
  if (FTruncateOnRelease) FGathered.reserve(kGatherSize);
}

TVazSevenzipOutStream::~TVazSevenzipOutStream() {
  if (FFinished || !FTarget.Stream()) return;
  try {
    Finish();
  } catch (...) {
    // Released by the library after a failure: the writing has failed already.
  }
}

void TVazSevenzipOutStream::Finish() {
  if (!FTruncateOnRelease || !FTarget.Stream()) return;
  WriteGathered();
  FTarget.Stream()->SetSize(FMaximumPosition);
  FFinished = true;
}

void TVazSevenzipOutStream::NoteEnd(int64_t End) {
  if (FTruncateOnRelease) FMaximumPosition = std::max(FMaximumPosition, End);
}

void TVazSevenzipOutStream::WriteGathered() {
  if (FGathered.empty()) return;
  TStream& stream = FTarget.Attach();
  stream.WriteBuffer(FGathered.data(), static_cast<int64_t>(FGathered.size()));
  FGathered.clear();
  NoteEnd(stream.Position());
}

HRESULT TVazSevenzipOutStream::Write(const void* Data, UInt32 Size, UInt32* ProcessedSize) {
  return Guarded([&] {
    if (ProcessedSize) *ProcessedSize = 0;
    if (FTruncateOnRelease && Size < kGatherSize) {
      if (FGathered.size() + Size > kGatherSize) WriteGathered();
      const auto* bytes = static_cast<const unsigned char*>(Data);
      FGathered.insert(FGathered.end(), bytes, bytes + Size);
      if (ProcessedSize) *ProcessedSize = Size;
      return;
    }
    WriteGathered();
    TStream& stream = FTarget.Attach();
    // A short write is allowed; the library writes the rest in a further call.
    const auto count = static_cast<int32_t>(std::min<UInt32>(Size, INT32_MAX));
    const int32_t done = stream.Write(Data, count);
    if (ProcessedSize) *ProcessedSize = static_cast<UInt32>(std::max(done, 0));
    if (FTruncateOnRelease) NoteEnd(stream.Position());
  });
}

HRESULT TVazSevenzipSequentialOutStream::Write(const void* Data, UInt32 Size, UInt32* ProcessedSize) {
  return Guarded([&] {
    if (ProcessedSize) *ProcessedSize = 0;
    const int32_t done = FTarget.Attach().Write(Data, static_cast<int32_t>(std::min<UInt32>(Size, INT32_MAX)));
    if (ProcessedSize) *ProcessedSize = static_cast<UInt32>(std::max(done, 0));
  });
}

HRESULT TVazSevenzipOutStream::Seek(Int64 Offset, UInt32 Origin, UInt64* NewPosition) {
  return Guarded([&] {
    WriteGathered();
    SeekForLibrary(FTarget.Attach(), Offset, Origin, NewPosition);
  });
}

HRESULT TVazSevenzipOutStream::SetSize(UInt64 NewSize) {
  return Guarded([&] {
    WriteGathered();
    TStream& stream = FTarget.Attach();
    stream.SetSize(static_cast<int64_t>(NewSize));
    NoteEnd(static_cast<int64_t>(NewSize));
  });
}

}  // namespace vaz
