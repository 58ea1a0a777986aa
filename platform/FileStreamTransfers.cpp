// The transfers of TFileStream, the same on every system: at the kept position when there is
// one, else at the file's own (PosixIo.h has both for the system's handles).
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>

#include <cerrno>

#include "PosixIo.h"

namespace vaz {

// A failing read must not pass for the end of the file (a reader would take a damaged file
// for a short one), so an OS error with nothing transferred yet is raised with its cause.
int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const bool kept = FPosition >= 0;
  // A reader asks once more after a short read; the file's end was just seen there.
  if (kept && FPosition == FEndSeen) return 0;
  const ssize_t n = kept ? ReadFullyAt(FHandle, buffer, static_cast<size_t>(count), FPosition)
                         : ReadFully(FHandle, buffer, static_cast<size_t>(count));
  if (n < 0) RaiseTransferError("read from");
  if (kept) FPosition += n;
  if (kept && n < count) FEndSeen = FPosition;
  return static_cast<int32_t>(n);
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  FEndSeen = -1;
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
