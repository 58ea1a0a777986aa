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

TFolderRef OpenFolderHandle(const std::string& Path) {
  HANDLE folder = ::CreateFileW(WidePath(Path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(folder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(folder);
    errno = ENOTDIR;
    return nullptr;
  }
  return std::make_shared<const TFolderHandle>(HandleToInt(folder));
}

namespace {

bool IsLinkEntry(DWORD Attributes) { return (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Name in Folder opened by its own entry, a reparse point as itself; INVALID_HANDLE_VALUE
// with errno set. Share: whether others may delete or rename it meanwhile.
HANDLE OpenEntryAt(int Folder, const std::string& Name, DWORD Access, DWORD Share) {
  std::wstring path;
  if (!FolderChildPath(Folder, Name, path)) return INVALID_HANDLE_VALUE;
  HANDLE entry = ::CreateFileW(path.c_str(), Access, Share, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) FailWithLastError();
  return entry;
}

// Whether the opened entry is where its name says, or was reached through something that leads
// elsewhere: a mount point, or a link the system does not show as a reparse point (wine shows a
// Linux symbolic link as the folder it leads to). Letter case does not count, as on Windows.
bool ReachedElsewhere(HANDLE Entry, int Folder, const std::string& Name) {
  std::wstring expected;
  if (!FolderChildPath(Folder, Name, expected)) return true;
  wchar_t buffer[32768];
  const DWORD n = ::GetFinalPathNameByHandleW(Entry, buffer, 32768, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= 32768) return true;
  return ::CompareStringOrdinal(buffer, static_cast<int>(n), expected.c_str(), static_cast<int>(expected.size()),
                                TRUE) != CSTR_EQUAL;
}

DWORD AttributesOf(HANDLE Entry) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(Entry, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& Info) {
  return TFileIdentity{Info.dwVolumeSerialNumber, (static_cast<uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow};
}

TEntryType EntryTypeAt(int Folder, const std::string& Name, TFileIdentity* Identity) {
  HANDLE entry = OpenEntryAt(Folder, Name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (entry == INVALID_HANDLE_VALUE) return TEntryType::etMissing;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(entry, &info) != 0;
  const DWORD code = ::GetLastError();
  ::CloseHandle(entry);
  if (!known) {
    errno = ErrnoFromWin32(code);
    return TEntryType::etMissing;
  }
  if (Identity) *Identity = IdentityOf(info);
  if (IsLinkEntry(info.dwFileAttributes)) return TEntryType::etLink;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return TEntryType::etFile;
  HANDLE folder = OpenEntryAt(Folder, Name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (folder == INVALID_HANDLE_VALUE) return TEntryType::etMissing;
  const bool elsewhere = ReachedElsewhere(folder, Folder, Name);
  ::CloseHandle(folder);
  return elsewhere ? TEntryType::etLink : TEntryType::etFolder;
}

bool FileIdentityOf(const std::string& Path, TFileIdentity& Identity) {
  HANDLE file = ::CreateFileW(WidePath(Path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWithLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (known) Identity = IdentityOf(info);
  return known;
}

int OpenFolderAt(int Folder, const std::string& Name) {
  HANDLE folder = OpenEntryAt(Folder, Name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (folder == INVALID_HANDLE_VALUE) return -1;
  const DWORD attributes = AttributesOf(folder);
  const bool link = attributes != INVALID_FILE_ATTRIBUTES &&
                    (IsLinkEntry(attributes) || ((attributes & FILE_ATTRIBUTE_DIRECTORY) && ReachedElsewhere(folder, Folder, Name)));
  if (attributes == INVALID_FILE_ATTRIBUTES || link || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(folder);
    errno = link ? ELOOP : ENOTDIR;
    return -1;
  }
  return HandleToInt(folder);
}

int MakeFolderAt(int Folder, const std::string& Name) {
  std::wstring path;
  if (!FolderChildPath(Folder, Name, path)) return errno;
  return ::CreateDirectoryW(path.c_str(), nullptr) ? 0 : ErrnoFromWin32(::GetLastError());
}

void FinishFolderAt(int Folder, const std::string& Name, const timespec Times[2], const mode_t*) {
  const bool access = Times[0].tv_nsec != UTIME_OMIT, write = Times[1].tv_nsec != UTIME_OMIT;
  if (!access && !write) return;
  HANDLE folder = OpenEntryAt(Folder, Name, FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (folder == INVALID_HANDLE_VALUE) return;
  if (!IsLinkEntry(AttributesOf(folder))) {
    const FILETIME accessTime = ToFiletime(TimespecToFileTime(Times[0]));
    const FILETIME writeTime = ToFiletime(TimespecToFileTime(Times[1]));
    (void)::SetFileTime(folder, nullptr, access ? &accessTime : nullptr, write ? &writeTime : nullptr);
  }
  ::CloseHandle(folder);
}

int OpenFileAt(int Folder, const std::string& Name) {
  HANDLE file = OpenEntryAt(Folder, Name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (file == INVALID_HANDLE_VALUE) return -1;
  if (IsLinkEntry(AttributesOf(file))) {
    ::CloseHandle(file);
    errno = ELOOP;
    return -1;
  }
  return HandleToInt(file);
}

void CloseDescriptor(int Descriptor) { ::CloseHandle(IntToHandle(Descriptor)); }

std::string PhysicalPath(const std::string& Path) {
  TFolderRef folder = OpenFolderHandle(Path);
  if (!folder) return Path;
  wchar_t buffer[32768];
  const DWORD n = ::GetFinalPathNameByHandleW(IntToHandle(folder->Handle()), buffer, 32768, FILE_NAME_NORMALIZED);
  return n == 0 || n >= 32768 ? Path : EnginePath(std::wstring_view(buffer, n));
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
