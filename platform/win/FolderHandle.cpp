// A folder held open by a handle that shares neither delete nor rename with anyone: while the
// engine holds it, the folder cannot be moved away or replaced by a link, so a path through
// the held folders names the same place throughout.
#include "FolderHandle.h"

#include <cerrno>

#include <vazarchive/platform/FileTime.h>

#include "FileModes.h"
#include "WinText.h"

namespace vaz {

TFolderHandle::~TFolderHandle() {
  if (FHandle != -1) ::CloseHandle(IntToHandle(FHandle));
}

TFolderRef OpenFolderHandle(const std::string& path) {
  HANDLE handle = ::CreateFileW(WidePath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    errno = ENOTDIR;
    return nullptr;
  }
  return std::make_shared<const TFolderHandle>(HandleToInt(handle));
}

namespace {

bool IsLinkEntry(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// The entry name in folder opened by its own entry, a reparse point as itself; INVALID_HANDLE_VALUE
// with errno set. share: whether others may delete or rename it meanwhile.
HANDLE OpenEntryAt(int folder, const std::string& name, DWORD access, DWORD share) {
  std::wstring path;
  if (!FolderChildPath(folder, name, path)) return INVALID_HANDLE_VALUE;
  HANDLE entry = ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) FailWithLastError();
  return entry;
}

// Whether the opened entry is where its name says, or was reached through something that leads
// elsewhere: a mount point, or a link the system does not show as a reparse point (wine shows a
// Linux symbolic link as the folder it leads to). Letter case does not count, as on Windows.
bool ReachedElsewhere(HANDLE entry, int folder, const std::string& name) {
  std::wstring expected;
  if (!FolderChildPath(folder, name, expected)) return true;
  wchar_t buffer[32768];
  const DWORD n = ::GetFinalPathNameByHandleW(entry, buffer, 32768, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= 32768) return true;
  return ::CompareStringOrdinal(buffer, static_cast<int>(n), expected.c_str(), static_cast<int>(expected.size()),
                                TRUE) != CSTR_EQUAL;
}

DWORD AttributesOf(HANDLE entry) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(entry, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return TFileIdentity{info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

TEntryType EntryTypeAt(int folder, const std::string& name, TFileIdentity* identity) {
  HANDLE entry = OpenEntryAt(folder, name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (entry == INVALID_HANDLE_VALUE) return TEntryType::etMissing;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(entry, &info) != 0;
  const DWORD code = ::GetLastError();
  ::CloseHandle(entry);
  if (!known) {
    errno = ErrnoFromWin32(code);
    return TEntryType::etMissing;
  }
  if (identity) *identity = IdentityOf(info);
  if (IsLinkEntry(info.dwFileAttributes)) return TEntryType::etLink;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return TEntryType::etFile;
  HANDLE handle = OpenEntryAt(folder, name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (handle == INVALID_HANDLE_VALUE) return TEntryType::etMissing;
  const bool elsewhere = ReachedElsewhere(handle, folder, name);
  ::CloseHandle(handle);
  return elsewhere ? TEntryType::etLink : TEntryType::etFolder;
}

bool FileIdentityOf(const std::string& path, TFileIdentity& identity) {
  HANDLE file = ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWithLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (known) identity = IdentityOf(info);
  return known;
}

int OpenFolderAt(int folder, const std::string& name) {
  HANDLE handle = OpenEntryAt(folder, name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const DWORD attributes = AttributesOf(handle);
  const bool link = attributes != INVALID_FILE_ATTRIBUTES &&
                    (IsLinkEntry(attributes) || ((attributes & FILE_ATTRIBUTE_DIRECTORY) && ReachedElsewhere(handle, folder, name)));
  if (attributes == INVALID_FILE_ATTRIBUTES || link || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    errno = link ? ELOOP : ENOTDIR;
    return -1;
  }
  return HandleToInt(handle);
}

int MakeFolderAt(int folder, const std::string& name) {
  std::wstring path;
  if (!FolderChildPath(folder, name, path)) return errno;
  return ::CreateDirectoryW(path.c_str(), nullptr) ? 0 : ErrnoFromWin32(::GetLastError());
}

void FinishFolderAt(int folder, const std::string& name, const timespec times[2], const mode_t*) {
  const bool access = times[0].tv_nsec != UTIME_OMIT, write = times[1].tv_nsec != UTIME_OMIT;
  if (!access && !write) return;
  HANDLE handle = OpenEntryAt(folder, name, FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (!IsLinkEntry(AttributesOf(handle))) {
    const FILETIME accessTime = ToFiletime(TimespecToFileTime(times[0]));
    const FILETIME writeTime = ToFiletime(TimespecToFileTime(times[1]));
    (void)::SetFileTime(handle, nullptr, access ? &accessTime : nullptr, write ? &writeTime : nullptr);
  }
  ::CloseHandle(handle);
}

int OpenFileAt(int folder, const std::string& name) {
  HANDLE file = OpenEntryAt(folder, name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (file == INVALID_HANDLE_VALUE) return -1;
  if (IsLinkEntry(AttributesOf(file))) {
    ::CloseHandle(file);
    errno = ELOOP;
    return -1;
  }
  return HandleToInt(file);
}

void CloseDescriptor(int descriptor) { ::CloseHandle(IntToHandle(descriptor)); }

std::string PhysicalPath(const std::string& path) {
  TFolderRef handle = OpenFolderHandle(path);
  if (!handle) return path;
  wchar_t buffer[32768];
  const DWORD n = ::GetFinalPathNameByHandleW(IntToHandle(handle->Handle()), buffer, 32768, FILE_NAME_NORMALIZED);
  return n == 0 || n >= 32768 ? path : EnginePath(std::wstring_view(buffer, n));
}

// The text of a reparse point is not read on Windows: a caller that meets one takes it as a
// link it cannot follow.
std::string ReadLinkAt(int, const std::string&) {
  errno = EINVAL;
  return std::string();
}

// Windows has no creation mask: files get the modes they are given.
mode_t CurrentUmask() { return 0; }

}  // namespace vaz
