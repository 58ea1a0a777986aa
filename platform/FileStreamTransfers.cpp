// The transfers of TFileStream, the same on every system: at the kept position when there is
// one, else at the file's own (PosixIo.h has both for the system's handles), small reads
// through the read-ahead block.
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "PosixIo.h"

namespace vaz {

namespace {

constexpr int32_t kAheadLargest = 256 * 1024;
// The first fill, and the fill after a far jump: a listing that skips large entries reads
// little more than their headers.
constexpr int32_t kAheadSmallest = 16 * 1024;
// Reads from this size on go straight to the caller's buffer.
constexpr int32_t kDirectRead = 64 * 1024;

}  // namespace

int32_t TFileStream::TakeAhead(uint8_t* out, int32_t count) {
  if (FPosition < FAheadStart || FPosition >= FAheadStart + FAheadLength) return 0;
  const int64_t offset = FPosition - FAheadStart;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, FAheadLength - offset));
  std::memcpy(out, FAhead.get() + offset, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TFileStream::ReadAtPosition(uint8_t* out, int64_t count) const {
  const ssize_t n = ReadOnceAt(FHandle, out, static_cast<size_t>(count), FPosition);
  if (n <= 0 || n == count) return n;
  if (FMeasuredSize >= 0 && FPosition + n == FMeasuredSize) return n;
  const ssize_t more = ReadFullyAt(FHandle, out + n, static_cast<size_t>(count - n), FPosition + n);
  return more > 0 ? n + more : n;
}

void TFileStream::ForgetReadAhead() const {
  FAheadLength = 0;
  FMeasuredSize = -1;
}

// A failing read must not pass for the end of the file (a reader would take a damaged file
// for a short one), so an OS error with nothing transferred yet is raised with its cause.
int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  if (FPosition < 0) {
    const ssize_t n = ReadFully(FHandle, buffer, static_cast<size_t>(count));
    if (n < 0) RaiseTransferError("read from");
    return static_cast<int32_t>(n);
  }
  // A reader asks once more after a short read; the file's end was just seen there.
  if (FPosition == FEndSeen) return 0;
  auto* const out = static_cast<uint8_t*>(buffer);
  int32_t done = TakeAhead(out, count);
  if (done == count || FPosition == FEndSeen) return done;
  const int32_t rest = count - done;
  if (rest >= kDirectRead) {
    const int64_t n = ReadAtPosition(out + done, rest);
    if (n < 0) {
      if (done == 0) RaiseTransferError("read from");
      return done;
    }
    FPosition += n;
    if (n < rest) FEndSeen = FPosition;
    return done + static_cast<int32_t>(n);
  }
  // Reads that go on in order (or skip a little) get ever larger fills; a far jump starts
  // small again.
  const int64_t aheadEnd = FAheadStart + FAheadLength;
  const bool onward = FAhead && FPosition >= aheadEnd && FPosition - aheadEnd < FAheadFill;
  FAheadFill = onward ? std::min(FAheadFill * 2, kAheadLargest) : kAheadSmallest;
  const int32_t fill = std::max(FAheadFill, rest);
  if (!FAhead) FAhead = std::make_unique<uint8_t[]>(kAheadLargest);
  FAheadStart = FPosition;
  FAheadLength = 0;
  const int64_t n = ReadAtPosition(FAhead.get(), fill);
  if (n < 0) {
    if (done == 0) RaiseTransferError("read from");
    return done;
  }
  FAheadLength = static_cast<int32_t>(n);
  if (n < fill) FEndSeen = FAheadStart + n;
  return done + TakeAhead(out + done, rest);
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  FEndSeen = -1;
  ForgetReadAhead();
  const bool kept = FPosition >= 0;
  const ssize_t n = kept ? WriteFullyAt(FHandle, buffer, static_cast<size_t>(count), FPosition)
                         : WriteFully(FHandle, buffer, static_cast<size_t>(count));
  if (n < 0) RaiseTransferError("write to");
  if (kept) FPosition += n;
  return static_cast<int32_t>(n);
}

void TFileStream::RaiseTransferError(const char* action) const {
  const int code = errno;
  throw EStreamError(std::string("Cannot ") + action + " file \"" + FFileName + "\". " + SysErrorMessage(code), code,
                     FFileName);
}

}  // namespace vaz
