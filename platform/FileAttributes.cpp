#include "FileAttributes.h"

#include "PosixIo.h"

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

void Fill(TFileAttributeData& out, uint32_t mode, int64_t size, const timespec& access,
          const timespec& write) {
  out.FileSize = S_ISDIR(mode) ? 0 : size;
  out.Attributes = AttributesFromMode(mode);
  out.PosixAttrib = mode;
  out.LastAccessTime = TimespecToFileTime(access);
  out.LastWriteTime = TimespecToFileTime(write);
  out.CreationTime = out.LastWriteTime;
}

}  // namespace

uint32_t AttributesFromMode(uint32_t mode) {
  uint32_t attributes = S_ISDIR(mode) ? faDirectory : faArchive;
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= faReadOnly;
  return attributes | faUnixExtension | (mode << 16);
}

bool QueryFileAttributes(const std::string& path, TFileAttributeData& out) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
              &sx) == 0) {
    Fill(out, sx.stx_mode, static_cast<int64_t>(sx.stx_size), ToTimespec(sx.stx_atime),
         ToTimespec(sx.stx_mtime));
    if (sx.stx_mask & STATX_BTIME) out.CreationTime = TimespecToFileTime(ToTimespec(sx.stx_btime));
    return true;
  }
  // Some sandboxes filter statx out; plain stat gives everything but the birth time.
  if (errno != ENOSYS && errno != EPERM) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  Fill(out, st.st_mode, static_cast<int64_t>(st.st_size), st.st_atim, st.st_mtim);
  return true;
}

bool SetFileTimes(const std::string& path, const TFileTime* lastAccess, const TFileTime* lastWrite,
                  bool createIfMissing) {
  const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_NOCTTY | (createIfMissing ? O_CREAT : 0));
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
