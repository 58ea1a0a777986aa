// A folder held open by a handle that shares neither delete nor rename with anyone: while the
// engine holds it, the folder cannot be moved away or replaced by a link, so a path through
// the held folders names the same place throughout.
#include "FolderHandle.h"

#include <cerrno>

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

// The text of a reparse point is not read on Windows: a caller that meets one takes it as a
// link it cannot follow.
std::string ReadLinkAt(int, const std::string&) {
  errno = EINVAL;
  return std::string();
}

// Windows has no creation mask: files get the modes they are given.
mode_t CurrentUmask() { return 0; }

}  // namespace vaz
