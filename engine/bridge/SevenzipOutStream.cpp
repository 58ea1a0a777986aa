/*
 * Passes the library's writes, seeks and size changes on to the target stream. When the stream is
 * to be cut at the end, small writes collect in FGathered and FMaximumPosition follows the highest
 * end reached. Gathered bytes belong at the stream's current position, so whatever moves that
 * position or writes directly must call WriteGathered first.
 */
#include "SevenzipOutStream.h"

#include <algorithm>
#include <climits>

namespace vaz {

TVazSevenzipOutStream::TVazSevenzipOutStream(TVazCompressionArchive* AArchive, int32_t AItemIndex)
    : FTarget(AArchive, AItemIndex) {}

namespace {

// At least the 128 KiB a file system reads ahead and writes back at once.
constexpr size_t kGatherSize = 256 * 1024;

}  // namespace

TVazSevenzipOutStream::TVazSevenzipOutStream(TVazStreamHolder AStream, bool ATruncateOnRelease)
    : FTarget(std::move(AStream)), FTruncateOnRelease(ATruncateOnRelease) {
  if (FTruncateOnRelease) FGathered.reserve(kGatherSize);
}

TVazSevenzipOutStream::~TVazSevenzipOutStream() {
  if (FFinished || !FTarget.Stream()) return;
  // An exception leaving a destructor would end the program.
  try {
    Finish();
  } catch (...) {
    // Released by the library after a failure: the writing has failed already.
  }
}

void TVazSevenzipOutStream::Finish() {
  if (!FTruncateOnRelease || !FTarget.Stream()) return;
  // Writing comes before the cut because it can raise FMaximumPosition. FFinished is set last, so
  // after an exception the destructor tries once more.
  WriteGathered();
  FTarget.Stream()->SetSize(FMaximumPosition);
  FFinished = true;
}

void TVazSevenzipOutStream::NoteEnd(int64_t End) {
  // Keeps the highest end, not the latest: after writing up to 1000, going back to 0 and writing
  // 32 bytes leaves it at 1000.
  if (FTruncateOnRelease) FMaximumPosition = std::max(FMaximumPosition, End);
}

void TVazSevenzipOutStream::WriteGathered() {
  if (FGathered.empty()) return;
  TStream& stream = FTarget.Attach();
  stream.WriteBuffer(FGathered.data(), static_cast<int64_t>(FGathered.size()));
  // clear keeps the reserved capacity, so the next small writes need no new allocation.
  FGathered.clear();
  NoteEnd(stream.Position());
}

HRESULT TVazSevenzipOutStream::Write(const void* data, UInt32 size, UInt32* processedSize) {
  return Guarded([&] {
    if (processedSize) *processedSize = 0;
    if (FTruncateOnRelease && size < kGatherSize) {
      // With 262,000 bytes gathered, 500 more would pass the limit of 262,144, so the 262,000 are
      // written and the 500 start the next batch.
      if (FGathered.size() + size > kGatherSize) WriteGathered();
      const auto* bytes = static_cast<const unsigned char*>(data);
      FGathered.insert(FGathered.end(), bytes, bytes + size);
      // Reported as written while still in memory; a failure to write these bytes shows in a later
      // call or in Finish.
      if (processedSize) *processedSize = size;
      return;
    }
    // Earlier small writes must reach the stream ahead of this large one to keep the order of the
    // data.
    WriteGathered();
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
  return Guarded([&] {
    // An offset from the current position would otherwise count from a place before the gathered
    // bytes.
    WriteGathered();
    SeekForLibrary(FTarget.Attach(), offset, origin, newPosition);
  });
}

HRESULT TVazSevenzipOutStream::SetSize(UInt64 newSize) {
  return Guarded([&] {
    WriteGathered();
    TStream& stream = FTarget.Attach();
    stream.SetSize(static_cast<int64_t>(newSize));
    // Growing the stream counts as reaching that end, so Finish does not cut the added part off.
    NoteEnd(static_cast<int64_t>(newSize));
  });
}

}  // namespace vaz
