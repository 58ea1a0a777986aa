#include "platform/FileAttributes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vaz {

namespace {

timespec ToTimespec(const statx_timestamp& t) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t.tv_sec);
  ts.tv_nsec = static_cast<long>(t.tv_nsec);
  return ts;
}

}  // namespace

uint32_t AttributesFromMode(uint32_t mode) {
  uint32_t attributes = S_ISDIR(mode) ? faDirectory : faArchive;
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= faReadOnly;
  return attributes | faUnixExtension | (mode << 16);
}

bool QueryFileAttributes(const std::string& path, TFileAttributeData& out) {
  struct statx st {};
  if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
              &st) != 0)
    return false;
  const bool isDirectory = S_ISDIR(st.stx_mode);
  out.FileSize = isDirectory ? 0 : static_cast<int64_t>(st.stx_size);
  out.Attributes = AttributesFromMode(st.stx_mode);
  out.PosixAttrib = st.stx_mode;
  out.LastAccessTime = TimespecToFileTime(ToTimespec(st.stx_atime));
  out.LastWriteTime = TimespecToFileTime(ToTimespec(st.stx_mtime));
  out.CreationTime = (st.stx_mask & STATX_BTIME) ? TimespecToFileTime(ToTimespec(st.stx_btime))
                                                 : out.LastWriteTime;
  return true;
}

bool SetFileTimes(const std::string& path, const TFileTime* lastAccess, const TFileTime* lastWrite,
                  bool createIfMissing) {
  int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  if (createIfMissing) flags |= O_CREAT;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  timespec times[2];
  times[0] = lastAccess ? FileTimeToTimespec(*lastAccess) : timespec{0, UTIME_OMIT};
  times[1] = lastWrite ? FileTimeToTimespec(*lastWrite) : timespec{0, UTIME_OMIT};
  if (fd < 0) {
    // A folder, or a read-only file, cannot be opened for writing but may still take times.
    if (errno != EISDIR && errno != EACCES) return false;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
  }
  const bool ok = ::futimens(fd, times) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

}  // namespace vaz
