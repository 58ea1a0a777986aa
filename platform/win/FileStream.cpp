// TFileStream over a Windows handle: transfers at the kept position through OVERLAPPED
// offsets, FlushFileBuffers for Flush, SetFileInformationByHandle for the size.
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdint>

#include "PosixIo.h"
#include "WinText.h"

namespace vaz {

namespace {

// Among the modes that create, only fmCreate empties a file that is already there. The two
// fmOpenOrCreate modes keep its contents, and fmCreateExclusive fails on it. The constructor later
// tests O_CREAT in the result to choose its exception type.
int OpenFlags(TFileMode mode) {
  switch (mode) {
    case TFileMode::fmCreate: return O_CREAT | O_TRUNC | O_RDWR;
    case TFileMode::fmOpenRead: return O_RDONLY;
    case TFileMode::fmOpenWrite: return O_WRONLY;
    case TFileMode::fmOpenReadWrite: return O_RDWR;
    case TFileMode::fmOpenOrCreateWrite: return O_CREAT | O_WRONLY;
    case TFileMode::fmOpenOrCreateReadWrite: return O_CREAT | O_RDWR;
    case TFileMode::fmCreateExclusive: return O_CREAT | O_EXCL | O_RDWR;
  }
  return O_RDONLY;
}

// A handle whose information cannot be read counts as no folder, so the open goes on with it.
bool IsFolder(int handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(IntToHandle(handle), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDisk(int handle) { return ::GetFileType(IntToHandle(handle)) == FILE_TYPE_DISK; }

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFileName(fileName) {
  const int flags = OpenFlags(mode);
  FHandle = OpenRetrying(fileName.c_str(), flags);
  if (FHandle == -1) {
    // errno is copied at once, since building the message may change it.
    const int code = errno;
    // The mode decides the type, not the cause: fmOpenOrCreateWrite reports EFCreateError even
    // when the file exists but cannot be opened.
    if (flags & O_CREAT) throw EFCreateError(FCreateErrorMessage(fileName, code), code, fileName);
    throw EFOpenError(FOpenErrorMessage(fileName, code), code, fileName);
  }
  // The destructor does not run when a constructor throws, so the handle has to be closed here by
  // hand.
  if (IsFolder(FHandle)) {
    ::CloseHandle(IntToHandle(FHandle));
    FHandle = -1;
    if (flags & O_CREAT) throw EFCreateError(FCreateErrorMessage(fileName, EISDIR), EISDIR, fileName);
    throw EFOpenError(FOpenErrorMessage(fileName, EISDIR), EISDIR, fileName);
  }
  FRegular = IsDisk(FHandle);
  if (FRegular) FPosition = 0;
}

// Takes over an already opened handle, which the destructor closes. A position of -1 means that
// none is kept here and the system's own file pointer counts.
TFileStream::TFileStream(const std::string& fileName, int handle, bool regular)
    : FFileName(fileName), FHandle(handle), FRegular(regular), FPosition(regular ? 0 : -1) {}

std::unique_ptr<TFileStream> TFileStream::OpenExisting(const std::string& fileName) {
  const int handle = OpenRetrying(fileName.c_str(), O_RDONLY);
  if (handle == -1) {
    const int code = errno;
    // A name that leads to no file gives nullptr, as a folder does below; other failures, such as
    // denied access, throw.
    if (code == ENOENT || code == ENOTDIR || code == ENAMETOOLONG || code == EINVAL) return nullptr;
    throw EFOpenError(FOpenErrorMessage(fileName, code), code, fileName);
  }
  if (IsFolder(handle)) {
    ::CloseHandle(IntToHandle(handle));
    return nullptr;
  }
  return std::unique_ptr<TFileStream>(new TFileStream(fileName, handle, IsDisk(handle)));
}

std::unique_ptr<TFileStream> TFileStream::CreateNew(const std::string& fileName) {
  const int handle = OpenRetrying(fileName.c_str(), OpenFlags(TFileMode::fmCreateExclusive));
  if (handle == -1) {
    const int code = errno;
    // Only a name already taken gives nullptr, so a caller can tell that from a real failure.
    if (code == EEXIST) return nullptr;
    throw EFCreateError(FCreateErrorMessage(fileName, code), code, fileName);
  }
  return std::unique_ptr<TFileStream>(new TFileStream(fileName, handle, true));
}

TFileStream::~TFileStream() {
  if (FHandle != -1) ::CloseHandle(IntToHandle(FHandle));
}

// Hands the position over to the caller: the system's pointer is moved to the kept position, then
// the kept position, the noted end and the read-ahead are dropped, because outside use of the
// handle can make them stale. On a regular file, a later successful Seek through the system starts
// keeping a position again.
int TFileStream::Handle() const {
  if (FPosition >= 0) {
    LARGE_INTEGER to;
    to.QuadPart = FPosition;
    ::SetFilePointerEx(IntToHandle(FHandle), to, nullptr, FILE_BEGIN);
  }
  FPosition = -1;
  FEndSeen = -1;
  ForgetReadAhead();
  return FHandle;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (FPosition >= 0) {
    if (origin == TSeekOrigin::soBeginning && offset >= 0) return FPosition = offset;
    // Both bounds are tested before adding, so the sum neither goes below zero nor overflows. From
    // position 10, an offset of -4 gives 6, while -11 falls through to the system call.
    if (origin == TSeekOrigin::soCurrent && offset >= -FPosition && offset <= INT64_MAX - FPosition)
      return FPosition += offset;
    // The system's pointer may lag behind the kept position, so it is brought level first;
    // FILE_CURRENT then counts from the right place and the system reports the error.
    if (origin == TSeekOrigin::soCurrent) {
      LARGE_INTEGER to;
      to.QuadPart = FPosition;
      ::SetFilePointerEx(IntToHandle(FHandle), to, nullptr, FILE_BEGIN);
    }
  }
  DWORD method = FILE_BEGIN;
  if (origin == TSeekOrigin::soCurrent) method = FILE_CURRENT;
  if (origin == TSeekOrigin::soEnd) method = FILE_END;
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  if (!::SetFilePointerEx(IntToHandle(FHandle), distance, &position, method)) {
    const int code = ErrnoFromWin32(::GetLastError());
    throw EStreamError("Cannot seek in file \"" + FFileName + "\". " + SysErrorMessage(code), code, FFileName);
  }
  // Reached only on success, so a failed seek leaves the kept position as it was.
  if (FRegular) FPosition = position.QuadPart;
  return position.QuadPart;
}

void TFileStream::Flush() {
  if (::FlushFileBuffers(IntToHandle(FHandle))) return;
  const DWORD code = ::GetLastError();
  // Pipes and consoles keep nothing to flush.
  if (!FRegular && (code == ERROR_INVALID_HANDLE || code == ERROR_INVALID_FUNCTION)) return;
  throw EStreamError("Cannot flush file \"" + FFileName + "\" to disk. " + WindowsErrorMessage(code),
                     ErrnoFromWin32(code), FFileName);
}

int64_t TFileStream::GetSize() {
  LARGE_INTEGER size;
  // A handle without a file size, such as a pipe, falls back to the base class.
  if (!::GetFileSizeEx(IntToHandle(FHandle), &size)) return TStream::GetSize();
  return size.QuadPart;
}

// Pipes and consoles cannot seek; a disk file and a device that can are not sequential.
bool TFileStream::Sequential() {
  if (FRegular) return false;
  const DWORD type = ::GetFileType(IntToHandle(FHandle));
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

void TFileStream::SetSize(int64_t newSize) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = newSize;
  // What was remembered about the old end and contents is dropped before the change, and so even
  // when it fails.
  FEndSeen = -1;
  ForgetReadAhead();
  if (newSize < 0 || !::SetFileInformationByHandle(IntToHandle(FHandle), FileEndOfFileInfo, &end, sizeof end)) {
    // A negative size never reaches the system, so GetLastError would hold an unrelated code; one
    // is supplied instead.
    const DWORD code = newSize < 0 ? ERROR_NEGATIVE_SEEK : ::GetLastError();
    throw EStreamError("Cannot set the size of file \"" + FFileName + "\". " + WindowsErrorMessage(code),
                       ErrnoFromWin32(code), FFileName);
  }
  // Shrinking pulls the position back to the new end: at 100, a new size of 40 moves it to 40.
  // Growing leaves it alone.
  if (Position() > newSize) SetPosition(newSize);
}

}  // namespace vaz
