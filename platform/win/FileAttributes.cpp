// Attributes and times in Windows' own form: the system's attribute bits and FILETIMEs as
// they are. The POSIX mode, which tar keeps, is made from them (0755 folders, 0644 files,
// no write bits for read-only ones).
#include "FileAttributes.h"

#include "FileModes.h"

#include <cerrno>

#include "WinText.h"

namespace vaz {

namespace {

constexpr uint32_t kWindowsBits = faReadOnly | faHidden | faSysFile | faDirectory | faArchive;

uint32_t ModeFromAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return S_IFDIR | 0755;
  return S_IFREG | ((attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644);
}

}  // namespace

uint32_t AttributesFromMode(uint32_t mode) {
  uint32_t attributes = S_ISDIR(mode) ? faDirectory : faArchive;
  if ((mode & 0222) == 0) attributes |= faReadOnly;
  return attributes | faUnixExtension | (mode << 16);
}

bool QueryFileAttributes(const std::string& path, TFileAttributeData& out, bool followLinks) {
  out.LinkText.clear();
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE file = ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                              nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWithLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
  const DWORD code = ::GetLastError();
  ::CloseHandle(file);
  if (!ok) {
    errno = ErrnoFromWin32(code);
    return false;
  }
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  out.FileSize = folder ? 0 : static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  out.Attributes = info.dwFileAttributes & kWindowsBits;
  out.PosixAttrib = ModeFromAttributes(info.dwFileAttributes);
  // A reparse point asked about itself is a link, which writers pass through as they are.
  if (!followLinks && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) out.PosixAttrib = S_IFLNK | 0777;
  out.CreationTime = FromFiletime(info.ftCreationTime);
  out.LastAccessTime = FromFiletime(info.ftLastAccessTime);
  out.LastWriteTime = FromFiletime(info.ftLastWriteTime);
  out.Device = info.dwVolumeSerialNumber;
  out.Inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.LinkCount = info.nNumberOfLinks;
  out.OwnerId = 0;
  out.GroupId = 0;
  return true;
}

// Windows names owners by security identifiers, not numbers: there is no name to give.
std::string UserNameOf(uint32_t) { return std::string(); }
std::string GroupNameOf(uint32_t) { return std::string(); }

bool SetFileMode(const std::string&, uint32_t) { return true; }

bool SetFileTimes(const std::string& path, const TFileTime* lastAccess, const TFileTime* lastWrite,
                  bool createIfMissing) {
  HANDLE file = ::CreateFileW(WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              createIfMissing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWithLastError();
  const FILETIME access = lastAccess ? ToFiletime(*lastAccess) : FILETIME{};
  const FILETIME write = lastWrite ? ToFiletime(*lastWrite) : FILETIME{};
  const bool ok = ::SetFileTime(file, nullptr, lastAccess ? &access : nullptr, lastWrite ? &write : nullptr) != 0;
  const DWORD code = ::GetLastError();
  ::CloseHandle(file);
  if (!ok) errno = ErrnoFromWin32(code);
  return ok;
}

}  // namespace vaz
