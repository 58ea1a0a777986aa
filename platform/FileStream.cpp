/*
 * Opens files as streams and looks after their position, size and flushing. For a regular file the
 * position is kept in FPosition, where reads and writes also take it from, so most seeks need no
 * system call; -1 there means that the descriptor's own offset counts. FMeasuredSize, FEndSeen and
 * the read-ahead block remember what was last seen of the file, and are dropped when its size is
 * set or its descriptor handed out. OpenExisting and CreateNew return null for the expected
 * misses, where the constructor taking a mode throws.
 */
#include <vazarchive/platform/Errors.h>
#include "FileUtils.h"
#include "PosixIo.h"
#include <vazarchive/platform/Stream.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vaz {

namespace {

// fmCreate empties an existing file, while the two open-or-create modes keep its contents. The
// return after the switch covers a value outside the enumeration.
int OpenFlags(TFileMode mode) {
  switch (mode) {
    case TFileMode::fmCreate: return O_CREAT | O_TRUNC | O_RDWR;
    case TFileMode::fmOpenRead: return O_RDONLY;
    case TFileMode::fmOpenWrite: return O_WRONLY;
    case TFileMode::fmOpenReadWrite: return O_RDWR;
    case TFileMode::fmOpenOrCreateWrite: return O_CREAT | O_WRONLY;
    case TFileMode::fmOpenOrCreateReadWrite: return O_CREAT | O_RDWR;
    // O_EXCL also refuses a link, dangling or not, in place of following it.
    case TFileMode::fmCreateExclusive: return O_CREAT | O_EXCL | O_RDWR;
  }
  return O_RDONLY;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFileName(fileName) {
  const int flags = OpenFlags(mode);
  FHandle = OpenRetrying(fileName.c_str(), flags);
  if (FHandle < 0) {
    // Saved at once, since building the message may itself change errno.
    const int code = errno;
    // The mode picks the exception type, not the cause: fmOpenOrCreateWrite on an existing file
    // without write permission also raises EFCreateError.
    if (flags & O_CREAT) throw EFCreateError(FCreateErrorMessage(fileName, code), code, fileName);
    throw EFOpenError(FOpenErrorMessage(fileName, code), code, fileName);
  }
  // A directory opens read-only without complaint but cannot be streamed.
  struct stat st {};
  const bool known = ::fstat(FHandle, &st) == 0;
  // The destructor does not run for an object whose constructor throws, so the descriptor has to
  // be closed here.
  if (known && S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    if (flags & O_CREAT) throw EFCreateError(FCreateErrorMessage(fileName, EISDIR), EISDIR, fileName);
    throw EFOpenError(FOpenErrorMessage(fileName, EISDIR), EISDIR, fileName);
  }
  // A file just opened without O_APPEND is at its start.
  FRegular = known && S_ISREG(st.st_mode);
  if (FRegular) FPosition = 0;
  if (FRegular) FMeasuredSize = st.st_size;
}

// Takes over handle, which the destructor closes. Anything not known to be a regular file starts
// at -1, so its transfers go through the descriptor's own offset.
TFileStream::TFileStream(const std::string& fileName, int handle, bool regular)
    : FFileName(fileName), FHandle(handle), FRegular(regular), FPosition(regular ? 0 : -1) {}

std::unique_ptr<TFileStream> TFileStream::OpenExisting(const std::string& fileName) {
  const int handle = OpenRetrying(fileName.c_str(), O_RDONLY);
  if (handle < 0) {
    const int code = errno;
    // The name leads to no file. EACCES may mean a folder on the way (no file to speak of) or
    // the file itself (an error): only stat can tell.
    if (code == ENOENT || code == ENOTDIR || code == ELOOP || code == ENAMETOOLONG) return nullptr;
    // FileExists uses stat, which needs search permission on the folders but no read permission on
    // the file. The error raised below still reports the saved code, whatever stat did to errno.
    if (code == EACCES && !FileExists(fileName)) return nullptr;
    throw EFOpenError(FOpenErrorMessage(fileName, code), code, fileName);
  }
  struct stat st {};
  const bool known = ::fstat(handle, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    ::close(handle);
    return nullptr;
  }
  // From here on the stream owns the descriptor.
  std::unique_ptr<TFileStream> stream(new TFileStream(fileName, handle, known && S_ISREG(st.st_mode)));
  if (stream->FRegular) stream->FMeasuredSize = st.st_size;
  return stream;
}

std::unique_ptr<TFileStream> TFileStream::CreateNew(const std::string& fileName) {
  const int handle = OpenRetrying(fileName.c_str(), OpenFlags(TFileMode::fmCreateExclusive));
  if (handle < 0) {
    const int code = errno;
    if (code == EEXIST) return nullptr;
    throw EFCreateError(FCreateErrorMessage(fileName, code), code, fileName);
  }
  // O_EXCL succeeds only by making a new regular file, so no fstat is needed to learn its kind.
  return std::unique_ptr<TFileStream>(new TFileStream(fileName, handle, true));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// The caller may move the offset or change the file through the descriptor, so the system's offset
// is first brought up to the kept position and everything remembered is then dropped. Later
// transfers use that offset until a Seek on a regular file sets FPosition again.
int TFileStream::Handle() const {
  if (FPosition >= 0) ::lseek(FHandle, FPosition, SEEK_SET);
  FPosition = -1;
  FEndSeen = -1;
  ForgetReadAhead();
  return FHandle;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (FPosition >= 0) {
    if (origin == TSeekOrigin::soBeginning && offset >= 0) return FPosition = offset;
    // Both bounds are tested before adding, so the sum can neither turn negative nor overflow. At
    // position 100 an offset of -100 gives 0, while -101 is left to lseek, which refuses it.
    if (origin == TSeekOrigin::soCurrent && offset >= -FPosition && offset <= INT64_MAX - FPosition)
      return FPosition += offset;
    // Anything else goes to the system, which counts from the file's own offset.
    if (origin == TSeekOrigin::soCurrent) ::lseek(FHandle, FPosition, SEEK_SET);
  }
  int whence = SEEK_SET;
  if (origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
  if (origin == TSeekOrigin::soEnd) whence = SEEK_END;
  const off_t position = ::lseek(FHandle, offset, whence);
  if (position < 0) {
    const int code = errno;
    throw EStreamError("Cannot seek in file \"" + FFileName + "\". " + SysErrorMessage(code), code, FFileName);
  }
  // Pipes and devices stay at -1; a regular file returns to a kept position here, even after
  // Handle gave it up.
  if (FRegular) FPosition = position;
  return position;
}

void TFileStream::Flush() {
  int result;
  do {
    result = ::fsync(FHandle);
  } while (result != 0 && errno == EINTR);
  // Pipes and devices that keep nothing to flush answer EINVAL.
  if (result != 0 && !(errno == EINVAL && !FRegular)) {
    const int code = errno;
    throw EStreamError("Cannot flush file \"" + FFileName + "\" to disk. " + SysErrorMessage(code), code, FFileName);
  }
}

int64_t TFileStream::GetSize() {
  struct stat st {};
  if (::fstat(FHandle, &st) != 0) return TStream::GetSize();
  // A read ending exactly at this size needs no second call to find the end, so a fresh
  // measurement is worth keeping.
  if (FRegular) FMeasuredSize = st.st_size;
  return st.st_size;
}

bool TFileStream::Sequential() {
  return !FRegular && ::lseek(FHandle, 0, SEEK_CUR) < 0 && errno == ESPIPE;
}

void TFileStream::SetSize(int64_t newSize) {
  int result;
  do {
    result = ::ftruncate(FHandle, newSize);
  } while (result != 0 && errno == EINTR);
  // Dropped even when ftruncate failed. After growing, the old end would stop reads too early;
  // after shrinking, the block could return bytes that are gone.
  FEndSeen = -1;
  ForgetReadAhead();
  if (result != 0) {
    const int code = errno;
    throw EStreamError("Cannot set the size of file \"" + FFileName + "\". " + SysErrorMessage(code), code,
                       FFileName);
  }
  // From position 100, a new size of 40 moves the stream to 40.
  if (Position() > newSize) SetPosition(newSize);
}

}  // namespace vaz
