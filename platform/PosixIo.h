#pragma once
// Thin wrappers over POSIX calls that may be interrupted by signals.
#include <sys/types.h>

namespace vaz {

// open(2) with O_CLOEXEC, retried on EINTR; -1 with errno set on failure.
int OpenRetrying(const char* path, int flags, mode_t mode = 0666);
// openat(2) the same way, path taken in the folder of descriptor dirfd.
int OpenAtRetrying(int dirfd, const char* path, int flags, mode_t mode = 0666);

// Moves as many bytes as possible, retrying interrupted and partial calls. Returns the bytes
// moved, or -1 (errno set) when the first call fails; a later failure ends with the bytes moved.
ssize_t ReadFully(int fd, void* buffer, size_t count);
ssize_t WriteFully(int fd, const void* buffer, size_t count);
// The same at a given offset (pread/pwrite), leaving the file's own offset alone.
ssize_t ReadFullyAt(int fd, void* buffer, size_t count, off_t offset);
ssize_t WriteFullyAt(int fd, const void* buffer, size_t count, off_t offset);
// One read at a given offset, retried only when interrupted: a short answer is left to the
// caller, which may know whether it met the end. Where the system reads in one call as much
// as the file holds, this is ReadFullyAt.
ssize_t ReadOnceAt(int fd, void* buffer, size_t count, off_t offset);

}  // namespace vaz
