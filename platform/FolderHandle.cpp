/*
 * Looks up, makes and opens entries relative to an open folder descriptor, so a path renamed or
 * relinked meanwhile does not redirect the work. Folders are held with O_PATH, enough for looking
 * up names but not for changing times or mode, which is why FinishFolderAt opens the folder anew.
 * Most failures come back as a plain result with the cause in errno.
 */
#include "FolderHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "PosixIo.h"

namespace vaz {

TFolderHandle::~TFolderHandle() {
  if (FHandle >= 0) ::close(FHandle);
}

TFolderRef OpenFolderHandle(const std::string& path) {
  const int fd = OpenRetrying(path.c_str(), O_PATH | O_DIRECTORY);
  if (fd < 0) return nullptr;
  return std::make_shared<const TFolderHandle>(fd);
}

TEntryType EntryTypeAt(int folder, const std::string& name, TFileIdentity* identity) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return TEntryType::etMissing;
  // Filled in for links and special files too, but left untouched when the result is etMissing.
  if (identity) *identity = TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  if (S_ISREG(st.st_mode)) return TEntryType::etFile;
  if (S_ISDIR(st.st_mode)) return TEntryType::etFolder;
  return S_ISLNK(st.st_mode) ? TEntryType::etLink : TEntryType::etOther;
}

bool FileIdentityOf(const std::string& path, TFileIdentity& identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  identity = TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

int OpenFolderAt(int folder, const std::string& name) {
  // With O_PATH, O_NOFOLLOW alone would open the link itself; O_DIRECTORY turns that into a
  // failure.
  return OpenAtRetrying(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
}

int MakeFolderAt(int folder, const std::string& name) { return ::mkdirat(folder, name.c_str(), 0700) == 0 ? 0 : errno; }

// Belongs after the folder's contents are written, since adding or removing an entry sets its
// modification time again.
void FinishFolderAt(int folder, const std::string& name, const timespec times[2], const mode_t* mode) {
  const int fd = OpenAtRetrying(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return;
  if (times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) (void)::futimens(fd, times);
  if (mode) (void)::fchmod(fd, *mode);
  ::close(fd);
}

int OpenFileAt(int folder, const std::string& name) {
  return OpenAtRetrying(folder, name.c_str(), O_RDONLY | O_NOFOLLOW);
}

void CloseDescriptor(int descriptor) { ::close(descriptor); }

std::string PhysicalPath(const std::string& path) {
  char physical[PATH_MAX];
  return ::realpath(path.c_str(), physical) ? physical : path;
}

std::string ReadLinkAt(int folder, const std::string& name) {
  std::string text(256, '\0');
  while (true) {
    const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0) return std::string();
    // readlinkat cuts a long text without an error, so a full buffer may hold only part of it. A
    // text of 256 bytes fills the first buffer and is read again with 512.
    if (static_cast<size_t>(length) < text.size()) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

mode_t CurrentUmask() {
  // Read with read(2): a file stream would set up the C++ locale, which costs a small run a good
  // part of its memory.
  char status[8192];
  ssize_t length = -1;
  const int fd = OpenRetrying("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    length = ReadFully(fd, status, sizeof status - 1);
    ::close(fd);
  }
  if (length > 0) {
    status[length] = '\0';
    // After the first line, each pass starts on a line break and steps over it. The blank in the
    // format also matches the tab in the file, and %o reads 0022 as octal.
    for (const char* line = status; line; line = std::strchr(line, '\n')) {
      if (*line == '\n') ++line;
      unsigned mask = 0;
      if (std::sscanf(line, "Umask: %o", &mask) == 1) return static_cast<mode_t>(mask & 0777);
    }
  }
  // Without /proc: the common default, which takes nothing from what a file would get anyway.
  return 022;
}

}  // namespace vaz
