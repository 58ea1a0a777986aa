#include "StreamPipe.h"

#include <vazarchive/platform/Errors.h>

#include <algorithm>
#include <cstring>

namespace vaz {
namespace {

// The position is the count of bytes moved; a pipe goes forward only, so asking for the
// position (or for where it is already) is the one seek it can answer.
int64_t PipeSeek(int64_t moved, int64_t offset, TSeekOrigin origin) {
  // With 100 bytes moved, offset 0 from the current position and offset 100 from the beginning
  // both answer 100.
  if (origin == TSeekOrigin::soCurrent && offset == 0) return moved;
  if (origin == TSeekOrigin::soBeginning && offset == moved) return moved;
  throw EStreamError("A pipe cannot seek");
}

class TPipeReadEnd : public TStream {
 public:
  TPipeReadEnd(std::shared_ptr<TStreamPipe> pipe, int64_t expectedSize)
      : FPipe(std::move(pipe)), FExpectedSize(expectedSize) {}
  ~TPipeReadEnd() override { FPipe->CloseReading(); }

  int32_t Read(void* buffer, int32_t count) override {
    const int32_t done = FPipe->Read(buffer, count);
    FMoved += done;
    return done;
  }
  int32_t Write(const void*, int32_t) override { throw EStreamError("The reading end of a pipe cannot be written"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return PipeSeek(FMoved, offset, origin); }
  // A hint of 1000 gives way to the count once 1200 bytes were read, so the position never passes
  // the size.
  int64_t GetSize() override { return std::max(FExpectedSize, FMoved); }

 private:
  std::shared_ptr<TStreamPipe> FPipe;
  int64_t FExpectedSize;
  int64_t FMoved = 0;
};

class TPipeWriteEnd : public TStream {
 public:
  explicit TPipeWriteEnd(std::shared_ptr<TStreamPipe> pipe) : FPipe(std::move(pipe)) {}
  // Closed without CloseWriting: the data is not complete.
  ~TPipeWriteEnd() override { FPipe->FailWriting(); }

  int32_t Read(void*, int32_t) override { throw EStreamError("The writing end of a pipe cannot be read"); }
  int32_t Write(const void* buffer, int32_t count) override {
    const int32_t done = FPipe->Write(buffer, count);
    FMoved += done;
    return done;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    // What was written ends where the writer stands, so this seek moves nothing.
    if (offset == 0 && origin == TSeekOrigin::soEnd) return FMoved;
    return PipeSeek(FMoved, offset, origin);
  }
  int64_t GetSize() override { return FMoved; }
  // A writer cuts its output to what it wrote when it is done; a pipe holds nothing more.
  void SetSize(int64_t newSize) override {
    if (newSize != FMoved) throw EStreamError("A pipe cannot change its size");
  }

 private:
  std::shared_ptr<TStreamPipe> FPipe;
  int64_t FMoved = 0;
};

}  // namespace

// A capacity of 0 becomes 1, since positions are taken modulo the size and an empty ring would
// never have room.
TStreamPipe::TStreamPipe(size_t capacity) : FBuffer(std::max<size_t>(capacity, 1)) {}

std::unique_ptr<TStream> TStreamPipe::ReadEnd(const std::shared_ptr<TStreamPipe>& pipe, int64_t expectedSize) {
  return std::make_unique<TPipeReadEnd>(pipe, expectedSize);
}

std::unique_ptr<TStream> TStreamPipe::WriteEnd(const std::shared_ptr<TStreamPipe>& pipe) {
  return std::make_unique<TPipeWriteEnd>(pipe);
}

void TStreamPipe::CloseWriting() {
  std::lock_guard lock(FLock);
  FWritingClosed = true;
  FChanged.notify_all();
}

void TStreamPipe::FailWriting() {
  std::lock_guard lock(FLock);
  // After CloseWriting this does nothing, which lets the destructor of the writing end call it
  // unconditionally.
  if (FWritingClosed) return;
  FWritingClosed = true;
  FWritingFailed = true;
  // Noted at this moment, because the reader may close later and the two closing flags alone do
  // not tell which side stopped first.
  if (!FReadingClosed) FWriterFailedFirst = true;
  FChanged.notify_all();
}

void TStreamPipe::CloseReading() {
  std::lock_guard lock(FLock);
  FReadingClosed = true;
  FChanged.notify_all();
}

bool TStreamPipe::WriterFailedFirst() const {
  std::lock_guard lock(FLock);
  return FWriterFailedFirst;
}

int32_t TStreamPipe::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  std::unique_lock lock(FLock);
  FReaderWaits = true;
  FChanged.wait(lock, [&] { return FFilled > 0 || FWritingClosed || FReadingClosed; });
  FReaderWaits = false;
  if (FReadingClosed) throw EStreamError("The pipe's reading end is closed");
  if (FFilled == 0) {
    if (FWritingFailed) throw EStreamError("The data written into the pipe is not complete: its writer failed");
    return 0;
  }
  // Up to the end of the ring, so one copy; the caller asks again for the rest.
  const size_t n = std::min({static_cast<size_t>(count), FFilled, FBuffer.size() - FStart});
  std::memcpy(buffer, FBuffer.data() + FStart, n);
  FStart = (FStart + n) % FBuffer.size();
  FFilled -= n;
  if (FWriterWaits && FBuffer.size() - FFilled >= FWriterNeeds) FChanged.notify_all();
  return static_cast<int32_t>(n);
}

int32_t TStreamPipe::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  std::unique_lock lock(FLock);
  // A quarter of the pipe, or what is to be written when that is less.
  FWriterNeeds = std::min(static_cast<size_t>(count), std::max<size_t>(FBuffer.size() / 4, 1));
  FWriterWaits = true;
  FChanged.wait(lock, [&] { return FBuffer.size() - FFilled >= FWriterNeeds || FReadingClosed || FWritingClosed; });
  FWriterWaits = false;
  if (FReadingClosed) throw EStreamError("The pipe's reader is gone");
  if (FWritingClosed) throw EStreamError("The pipe's writing end is closed");
  const size_t end = (FStart + FFilled) % FBuffer.size();
  const size_t room = FBuffer.size() - FFilled;
  const size_t n = std::min({static_cast<size_t>(count), room, FBuffer.size() - end});
  std::memcpy(FBuffer.data() + end, buffer, n);
  FFilled += n;
  if (FReaderWaits) FChanged.notify_all();
  return static_cast<int32_t>(n);
}

}  // namespace vaz
