/*
 * Describes a path through statx, or through plain stat where statx is refused, and brings both
 * answers into one TFileAttributeData by way of Fill. The mode travels in the attribute word
 * beside the Windows bits, and a link queried itself has its text read in a second step. The rest
 * looks up owner and group names and sets modes and times; failures come back as false or an empty
 * string.
 */
#include "FileAttributes.h"

#include "FolderHandle.h"
#include "PosixIo.h"

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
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
  // Plain stat has no birth time, so the write time is used; the statx branch overwrites it when a
  // real one is reported.
  out.CreationTime = out.LastWriteTime;
}

}  // namespace

// Read-only means that nobody has a write bit. A regular file of mode 0644 (0x81A4 with its type)
// gives 0x81A48020; with 0444 it gives 0x81248021.
uint32_t AttributesFromMode(uint32_t mode) {
  uint32_t attributes = S_ISDIR(mode) ? faDirectory : faArchive;
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= faReadOnly;
  return attributes | faUnixExtension | (mode << 16);
}

namespace {

// The size becomes the length of the text just read, whatever the system reported. An empty text
// counts as failure.
bool ReadLinkText(const std::string& path, TFileAttributeData& out) {
  out.LinkText = ReadLinkAt(AT_FDCWD, path);
  out.FileSize = static_cast<int64_t>(out.LinkText.size());
  return !out.LinkText.empty();
}

}  // namespace

bool QueryFileAttributes(const std::string& path, TFileAttributeData& out, bool followLinks) {
  struct statx sx {};
  const int flags = AT_STATX_SYNC_AS_STAT | (followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
  // Only ReadLinkText sets the text, so one left from an earlier query must go first.
  out.LinkText.clear();
  if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
    Fill(out, sx.stx_mode, static_cast<int64_t>(sx.stx_size), ToTimespec(sx.stx_atime),
         ToTimespec(sx.stx_mtime));
    // statx succeeds even where the file system keeps no birth time; only the mask tells.
    if (sx.stx_mask & STATX_BTIME) out.CreationTime = TimespecToFileTime(ToTimespec(sx.stx_btime));
    out.Device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    out.Inode = sx.stx_ino;
    out.LinkCount = sx.stx_nlink;
    out.OwnerId = sx.stx_uid;
    out.GroupId = sx.stx_gid;
    return !S_ISLNK(sx.stx_mode) || ReadLinkText(path, out);
  }
  // Some sandboxes filter statx out; plain stat gives everything but the birth time.
  if (errno != ENOSYS && errno != EPERM) return false;
  struct stat st {};
  if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
  Fill(out, st.st_mode, static_cast<int64_t>(st.st_size), st.st_atim, st.st_mtim);
  out.Device = st.st_dev;
  out.Inode = st.st_ino;
  out.LinkCount = static_cast<uint32_t>(st.st_nlink);
  out.OwnerId = st.st_uid;
  out.GroupId = st.st_gid;
  return !S_ISLNK(st.st_mode) || ReadLinkText(path, out);
}

std::string UserNameOf(uint32_t uid) {
  char buffer[4096];
  passwd entry {};
  passwd* found = nullptr;
  // An unknown uid is no error: the call returns 0 and leaves found null. The name points into
  // buffer, so it is copied out on return.
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found) return std::string();
  return found->pw_name;
}

std::string GroupNameOf(uint32_t gid) {
  char buffer[4096];
  group entry {};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) != 0 || !found) return std::string();
  return found->gr_name;
}

bool SetFileMode(const std::string& path, uint32_t mode) { return ::chmod(path.c_str(), mode) == 0; }

bool SetFileTimes(const std::string& path, const TFileTime* lastAccess, const TFileTime* lastWrite,
                  bool createIfMissing) {
  const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_NOCTTY | (createIfMissing ? O_CREAT : 0));
  timespec times[2];
  // UTIME_OMIT in the nanoseconds makes the system leave that time alone.
  times[0] = lastAccess ? FileTimeToTimespec(*lastAccess) : timespec{0, UTIME_OMIT};
  times[1] = lastWrite ? FileTimeToTimespec(*lastWrite) : timespec{0, UTIME_OMIT};
  if (fd < 0) {
    // A folder, or a read-only file, cannot be opened for writing but may still take times.
    if (errno != EISDIR && errno != EACCES) return false;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
  }
  const bool ok = ::futimens(fd, times) == 0;
  // close may change errno, and the caller should see the reason futimens gave.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

}  // namespace vaz
