// The descriptor routines of PosixIo.h over the wide file functions: a descriptor is a
// Windows handle (see HandleToInt), the open flags are the POSIX ones the layer uses.
#include "PosixIo.h"

#include <fcntl.h>

#include <cerrno>

#include "WinText.h"

namespace vaz {

namespace {

HANDLE OpenWide(const std::wstring& path, int flags) {
  const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
  DWORD desired = access == O_WRONLY ? GENERIC_WRITE : access == O_RDWR ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  if ((flags & O_CREAT) && (flags & O_EXCL)) disposition = CREATE_NEW;
  else if ((flags & O_CREAT) && (flags & O_TRUNC)) disposition = CREATE_ALWAYS;
  else if (flags & O_CREAT) disposition = OPEN_ALWAYS;
  else if (flags & O_TRUNC) disposition = TRUNCATE_EXISTING;
  // Others may read, write and delete the file meanwhile, as on POSIX; a folder opens too.
  // CREATE_NEW never follows a reparse point at the name, as O_EXCL follows no link.
  DWORD attributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS;
  if (disposition == CREATE_NEW) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  return ::CreateFileW(path.c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, attributes, nullptr);
}

int Opened(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return -1;
  }
  return HandleToInt(handle);
}

// The folder a handle stands for, as a wide path ending in '\'.
bool FolderPath(int dirfd, std::wstring& path) {
  wchar_t buffer[32768];
  const DWORD n = ::GetFinalPathNameByHandleW(IntToHandle(dirfd), buffer, 32768, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= 32768) return FailWithLastError();
  path.assign(buffer, n);
  if (path.back() != L'\\') path += L'\\';
  return true;
}

template <typename Byte, typename Call>
ssize_t TransferFully(Byte* bytes, size_t count, Call call) {
  size_t total = 0;
  while (total < count) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - total, 1u << 30));
    DWORD moved = 0;
    if (!call(bytes + total, chunk, &moved)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) break;
      if (total == 0) {
        errno = ErrnoFromWin32(code);
        return -1;
      }
      break;
    }
    if (moved == 0) break;
    total += moved;
  }
  return static_cast<ssize_t>(total);
}

OVERLAPPED At(off_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  place.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return place;
}

}  // namespace

bool FolderChildPath(int folder, std::string_view name, std::wstring& path) {
  if (!FolderPath(folder, path)) return false;
  path += WidePath(name);
  return true;
}

int OpenRetrying(const char* path, int flags, mode_t) { return Opened(OpenWide(WidePath(path), flags)); }

int OpenAtRetrying(int dirfd, const char* path, int flags, mode_t) {
  std::wstring child;
  if (!FolderChildPath(dirfd, path, child)) return -1;
  return Opened(OpenWide(child, flags));
}

ssize_t ReadFully(int fd, void* buffer, size_t count) {
  return TransferFully(static_cast<char*>(buffer), count, [fd](char* at, DWORD n, DWORD* moved) {
    return ::ReadFile(IntToHandle(fd), at, n, moved, nullptr) != 0;
  });
}

ssize_t WriteFully(int fd, const void* buffer, size_t count) {
  return TransferFully(static_cast<const char*>(buffer), count, [fd](const char* at, DWORD n, DWORD* moved) {
    return ::WriteFile(IntToHandle(fd), at, n, moved, nullptr) != 0;
  });
}

// An OVERLAPPED offset on a handle opened for synchronous use reads there and moves the
// handle's own position too; the callers keep their own positions, as with pread.
ssize_t ReadFullyAt(int fd, void* buffer, size_t count, off_t offset) {
  char* const start = static_cast<char*>(buffer);
  return TransferFully(start, count, [=](char* at, DWORD n, DWORD* moved) {
    OVERLAPPED place = At(offset + (at - start));
    return ::ReadFile(IntToHandle(fd), at, n, moved, &place) != 0;
  });
}

ssize_t ReadOnceAt(int fd, void* buffer, size_t count, off_t offset) { return ReadFullyAt(fd, buffer, count, offset); }

ssize_t WriteFullyAt(int fd, const void* buffer, size_t count, off_t offset) {
  const char* const start = static_cast<const char*>(buffer);
  return TransferFully(start, count, [=](const char* at, DWORD n, DWORD* moved) {
    OVERLAPPED place = At(offset + (at - start));
    return ::WriteFile(IntToHandle(fd), at, n, moved, &place) != 0;
  });
}

}  // namespace vaz
