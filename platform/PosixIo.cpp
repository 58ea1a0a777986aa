/*
 * Wraps POSIX open, read and write calls so that an interrupting signal is not reported as a
 * failure. The Fully functions pass their system call to one shared loop, which repeats it until
 * the count is met, the call gives 0 or another error comes.
 */
#include "PosixIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vaz {

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenAtRetrying(int dirfd, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(dirfd, path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

template <typename Byte, typename Call>
ssize_t TransferFully(Byte* bytes, size_t count, Call call) {
  size_t total = 0;
  // A count of 0 makes no call and gives 0.
  while (total < count) {
    const ssize_t n = call(bytes + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && total == 0) return -1;
    // Also ends on 0, which read gives at the end of the file; trying again there could loop
    // forever.
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(total);
}

}  // namespace

ssize_t ReadFully(int fd, void* buffer, size_t count) {
  return TransferFully(static_cast<char*>(buffer), count,
                       [fd](char* at, size_t n) { return ::read(fd, at, n); });
}

ssize_t WriteFully(int fd, const void* buffer, size_t count) {
  return TransferFully(static_cast<const char*>(buffer), count,
                       [fd](const char* at, size_t n) { return ::write(fd, at, n); });
}

ssize_t ReadFullyAt(int fd, void* buffer, size_t count, off_t offset) {
  char* const start = static_cast<char*>(buffer);
  // The loop advances at, so the distance from start is what has been moved: with offset 1000 and
  // 4096 bytes done, the next read is at 5096.
  return TransferFully(start, count,
                       [=](char* at, size_t n) { return ::pread(fd, at, n, offset + (at - start)); });
}

ssize_t ReadOnceAt(int fd, void* buffer, size_t count, off_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, buffer, count, offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t WriteFullyAt(int fd, const void* buffer, size_t count, off_t offset) {
  const char* const start = static_cast<const char*>(buffer);
  return TransferFully(start, count,
                       [=](const char* at, size_t n) { return ::pwrite(fd, at, n, offset + (at - start)); });
}

}  // namespace vaz
