// The new file is made with CREATE_NEW beside its target, opened for no one else, and takes
// the target's name by its own handle (FileRenameInfo), so nothing else can be moved in under
// the temporary name in between. Windows has no modes: a mode without write bits makes the
// file read-only, anything else leaves the attributes alone.
#include "ReplacingFileStream.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <vector>

#include <vazarchive/platform/FileTime.h>

#include "FileModes.h"
#include "WinText.h"

namespace vaz {

namespace {

std::string TemporaryCandidate() {
  static const uint64_t seed = std::random_device{}() ^ (static_cast<uint64_t>(::GetCurrentProcessId()) << 32);
  static std::atomic<uint64_t> counter{0};
  uint64_t value = seed + 0x9E3779B97F4A7C15ull * ++counter;
  std::string name = ".vaz-";
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  for (int i = 0; i < 12; ++i, value >>= 5) name += kDigits[value & 31];
  return name + ".tmp";
}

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
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TemporaryCandidate();
    const int made = Make(temp);
    if (made == EEXIST) continue;
    if (made != 0) return made;
    const int moved = MoveInPlace(Folder, temp, Name, Replace);
    if (moved != 0) RemoveEntry(Folder, temp);
    return moved;
  }
  return EEXIST;
}

}  // namespace

TReplacingFileStream::TReplacingFileStream(TFolderRef Folder, std::string Name, const std::string& ShownName,
                                           std::string TempName, int Handle)
    : TFileStream(ShownName, Handle, true),
      FFolder(std::move(Folder)),
      FName(std::move(Name)),
      FTemporaryName(std::move(TempName)) {}

std::unique_ptr<TReplacingFileStream> TReplacingFileStream::Create(TFolderRef Folder, std::string Name,
                                                                   const std::string& ShownName, int& Error) {
  Error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TemporaryCandidate();
    std::wstring path;
    if (!FolderChildPath(Folder->Handle(), temp, path)) {
      Error = errno;
      return nullptr;
    }
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE)
      return std::unique_ptr<TReplacingFileStream>(
          new TReplacingFileStream(std::move(Folder), std::move(Name), ShownName, std::move(temp), HandleToInt(file)));
    const int code = ErrnoFromWin32(::GetLastError());
    if (code != EEXIST) {
      Error = code;
      return nullptr;
    }
  }
  Error = EEXIST;
  return nullptr;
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
  if ((Mode & 0222) == 0) {
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
      basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
      ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    }
  }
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
