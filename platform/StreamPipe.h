#pragma once
// A bounded in-memory pipe between two threads, with a stream for each end: what one thread
// writes, the other reads, and neither waits for the other once that one has failed or gone.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <vazarchive/platform/Stream.h>

namespace vaz {

class TStreamPipe {
 public:
  explicit TStreamPipe(size_t capacity = 4 * 1024 * 1024);

  // The ends share the pipe; either may outlive it. Freeing an end closes it: a freed writing
  // end is the end of the data only after CloseWriting, otherwise the reader fails.
  // The reading end answers expectedSize for its size (the size is not known before
  // the writer is done, and readers take it as a hint for their progress).
  static std::unique_ptr<TStream> ReadEnd(const std::shared_ptr<TStreamPipe>& pipe, int64_t expectedSize);
  static std::unique_ptr<TStream> WriteEnd(const std::shared_ptr<TStreamPipe>& pipe);

  // The data is complete: the reader gets the rest and then the end.
  void CloseWriting();
  // The writer failed or gave up: the reader fails at its next read.
  void FailWriting();
  // The reader wants no more: a writer waiting for room, and every later write, fails.
  void CloseReading();
  // The writer failed while the reader still wanted the data: its failure is the cause.
  [[nodiscard]] bool WriterFailedFirst() const;

  int32_t Read(void* buffer, int32_t count);
  int32_t Write(const void* buffer, int32_t count);

 private:
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<uint8_t> FBuffer;
  size_t FStart = 0;  // the oldest unread byte
  size_t FFilled = 0;
  bool FWritingClosed = false;
  bool FWritingFailed = false;
  bool FReadingClosed = false;
  bool FWriterFailedFirst = false;
  // Who waits, and for how much room the writer waits: each side wakes the other only when
  // that one can go on, and a waiting writer only once a good part of the pipe is free, so
  // that small reads of a full pipe do not hand the two threads to and fro for each read.
  bool FReaderWaits = false;
  bool FWriterWaits = false;
  size_t FWriterNeeds = 0;
};

}  // namespace vaz
