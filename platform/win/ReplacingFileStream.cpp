// The new file is made with CREATE_NEW beside its target, opened for no one else, and takes
// the target's name by its own handle (FileRenameInfo), so nothing else can be moved in under
// the temporary name in between. Windows has no modes: a mode without write bits makes the
// file read-only, anything else leaves the attributes alone.
#include "ReplacingFileStream.h"

#include <cerrno>
#include <vector>

#include <vazarchive/platform/FileTime.h>

#include "FileModes.h"
#include "TemporaryNames.h"
#include "WinText.h"

namespace vaz {

namespace {

bool Given(const timespec& time) { return time.tv_nsec != UTIME_OMIT; }

FILETIME AsFiletime(const timespec& time) {
  return ToFiletime(TimespecToFileTime(time));
}

// Renames the open file Handle to Target; over an existing entry only when Replace.
int RenameByHandle(HANDLE Handle, const std::wstring& Target, bool Replace) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + Target.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = Replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(Target.size() * sizeof(wchar_t));
  std::copy(Target.begin(), Target.end(), info->FileName);
  if (::SetFileInformationByHandle(Handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) return 0;
  return ErrnoFromWin32(::GetLastError());
}

int MoveInPlace(int Folder, const std::string& From, const std::string& To, bool Replace) {
  std::wstring from, to;
  if (!FolderChildPath(Folder, From, from) || !FolderChildPath(Folder, To, to)) return errno;
  if (::MoveFileExW(from.c_str(), to.c_str(), Replace ? MOVEFILE_REPLACE_EXISTING : 0)) return 0;
  return ErrnoFromWin32(::GetLastError());
}

void RemoveEntry(int Folder, const std::string& Name) {
  std::wstring path;
  if (!FolderChildPath(Folder, Name, path)) return;
  if (!::DeleteFileW(path.c_str())) ::RemoveDirectoryW(path.c_str());
}

template <class F>
int PlaceEntry(int Folder, const std::string& Name, bool Replace, F&& Make) {
  return PlaceUnderTemporaryName(
      Make, [&](const std::string& temp) { return MoveInPlace(Folder, temp, Name, Replace); },
      [&](const std::string& temp) { RemoveEntry(Folder, temp); }, false);
}

}  // namespace

std::unique_ptr<TReplacingFileStream> TReplacingFileStream::Create(TFolderRef Folder, std::string Name,
                                                                   const std::string& ShownName, int& Error,
                                                                   mode_t Mode, bool UnnamedOnly) {
  (void)Mode;  // set by Commit: a new file here has no permissions but read-only
  // Windows makes no file without a name.
  Error = EOPNOTSUPP;
  if (UnnamedOnly) return nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string temp;
  Error = MakeUnderTemporaryName(temp, [&](const std::string& candidate) {
    std::wstring path;
    if (!FolderChildPath(Folder->Handle(), candidate, path)) return errno;
    file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return file != INVALID_HANDLE_VALUE ? 0 : ErrnoFromWin32(::GetLastError());
  });
  if (Error != 0) return nullptr;
  return std::unique_ptr<TReplacingFileStream>(
      new TReplacingFileStream(std::move(Folder), std::move(Name), ShownName, std::move(temp), HandleToInt(file), -1));
}

TReplacingFileStream::~TReplacingFileStream() {
  if (FCommitted) return;
  // Deleted when the handle closes (in the base's destructor), without a path lookup.
  // FILE_DISPOSITION_INFO is this one flag (its member's name is one that <windows.h> renames).
  BOOLEAN gone = TRUE;
  ::SetFileInformationByHandle(IntToHandle(Handle()), FileDispositionInfo, &gone, sizeof gone);
}

int TReplacingFileStream::Commit(mode_t Mode, const timespec* Times, bool Replace) {
  HANDLE file = IntToHandle(Handle());
  if (Times && (Given(Times[0]) || Given(Times[1]))) {
    const FILETIME access = AsFiletime(Times[0]);
    const FILETIME write = AsFiletime(Times[1]);
    if (!::SetFileTime(file, nullptr, Given(Times[0]) ? &access : nullptr, Given(Times[1]) ? &write : nullptr))
      return ErrnoFromWin32(::GetLastError());
  }
  std::wstring target;
  if (!FolderChildPath(FFolder->Handle(), FName, target)) return errno;
  const int moved = RenameByHandle(file, target, Replace);
  if (moved != 0) return moved;
  FCommitted = true;
  // Read-only only once it has its name; a failure here leaves it writable, no more.
  (void)SetMode(Mode);
  return 0;
}

int TReplacingFileStream::SetMode(mode_t Mode) {
  if ((Mode & 0222) != 0) return 0;
  HANDLE file = IntToHandle(Handle());
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
    return ErrnoFromWin32(::GetLastError());
  basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  if (!::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) return ErrnoFromWin32(::GetLastError());
  return 0;
}

int TReplacingFileStream::GiveName(const std::string& Leaf) {
  std::wstring target;
  if (!FolderChildPath(FFolder->Handle(), Leaf, target)) return errno;
  const int given = RenameByHandle(IntToHandle(Handle()), target, false);
  if (given != 0) return given;
  FTemporaryName = Leaf;
  FCommitted = true;
  return 0;
}

int PlaceSymbolicLink(const TFolderHandle& Folder, const std::string& Name, const std::string& Text,
                      const timespec* Times, bool Replace) {
  const int folder = Folder.Handle();
  std::wstring target = WidePath(Text);
  return PlaceEntry(folder, Name, Replace, [&](const std::string& temp) {
    std::wstring path;
    if (!FolderChildPath(folder, temp, path)) return errno;
    // Without the privilege (or developer mode) Windows makes no symbolic links at all.
    if (!::CreateSymbolicLinkW(path.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return EEXIST;
      return code == ERROR_PRIVILEGE_NOT_HELD || code == ERROR_ACCESS_DENIED || code == ERROR_INVALID_PARAMETER
                 ? EPERM
                 : ErrnoFromWin32(code);
    }
    (void)Times;  // a link's own times are not set on Windows
    return 0;
  });
}

int PlaceHardLink(const TFolderHandle& SourceFolder, const std::string& Source, const TFolderHandle& Folder,
                  const std::string& Name, bool Replace) {
  std::wstring source;
  if (!FolderChildPath(SourceFolder.Handle(), Source, source)) return errno;
  return PlaceEntry(Folder.Handle(), Name, Replace, [&](const std::string& temp) {
    std::wstring path;
    if (!FolderChildPath(Folder.Handle(), temp, path)) return errno;
    if (::CreateHardLinkW(path.c_str(), source.c_str(), nullptr)) return 0;
    return ErrnoFromWin32(::GetLastError());
  });
}

}  // namespace vaz
