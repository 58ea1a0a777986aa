// The file routines of FileUtils.h through the wide Windows functions. Paths are UTF-8 with
// '/' or '\'; a folder path may start with a drive ("C:/") or a UNC share ("//host/share/").
#include "FileUtils.h"

#include <cerrno>

#include "PathNames.h"
#include "WinText.h"

namespace vaz {

namespace {

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(WidePath(path).c_str()); }

// Where the folders of a path begin: after "C:/", "//host/share/" or "/".
size_t RootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && (path[2] == '/' || path[2] == '\\') ? 3 : 2;
  const bool slash0 = !path.empty() && (path[0] == '/' || path[0] == '\\');
  const bool slash1 = path.size() > 1 && (path[1] == '/' || path[1] == '\\');
  if (slash0 && slash1) {
    size_t at = path.find_first_of("/\\", 2);  // after the host
    if (at != std::string::npos) at = path.find_first_of("/\\", at + 1);  // after the share
    return at == std::string::npos ? path.size() : at + 1;
  }
  return slash0 ? 1 : 0;
}

}  // namespace

bool FileExists(const std::string& fileName) {
  const DWORD attributes = AttributesOf(fileName);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CanReadFile(const std::string& fileName) {
  HANDLE file = ::CreateFileW(WidePath(fileName).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWithLastError();
  ::CloseHandle(file);
  return true;
}

// Windows gives files no numeric owner: no file is answered from its mode bits.
uint32_t CallerUserId() { return UINT32_MAX; }

bool DirectoryExists(const std::string& dir) {
  const DWORD attributes = AttributesOf(dir);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSymbolicLink(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  const std::string path = ExcludeTrailingPathDelimiter(dir);
  if (DirectoryExists(path)) return true;
  for (size_t end = path.find_first_of("/\\", RootLength(path));; end = path.find_first_of("/\\", end + 1)) {
    ::CreateDirectoryW(WidePath(path.substr(0, end)).c_str(), nullptr);
    if (end == std::string::npos) break;
  }
  return DirectoryExists(path);
}

bool DeleteFile(const std::string& fileName) {
  const std::wstring path = WidePath(fileName);
  // A link to a folder is a folder entry of its own: it goes with RemoveDirectory, the
  // folder it leads to stays.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return ::RemoveDirectoryW(path.c_str()) || FailWithLastError();
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return false;
  }
  if (::DeleteFileW(path.c_str())) return true;
  // A read-only file cannot be deleted until it is writable again.
  if (::GetLastError() == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) &&
      ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    if (::DeleteFileW(path.c_str())) return true;
    const DWORD code = ::GetLastError();
    ::SetFileAttributesW(path.c_str(), attributes);
    ::SetLastError(code);
  }
  return FailWithLastError();
}

bool RemoveDir(const std::string& dir) { return ::RemoveDirectoryW(WidePath(dir).c_str()) || FailWithLastError(); }

bool RenameFile(const std::string& from, const std::string& to) {
  return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), 0) || FailWithLastError();
}

bool MoveFileReplace(const std::string& from, const std::string& to) {
  // Across volumes MoveFileEx copies first, and the target is replaced only once the copy is whole.
  return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) ||
         FailWithLastError();
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  if (failIfExists) return ::CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), TRUE) || FailWithLastError();
  // A fresh name beside the target first, so that a failed copy never leaves a damaged target.
  const std::string target = FreeFileName(to, ".tmp");
  if (!::CopyFileW(WidePath(from).c_str(), WidePath(target).c_str(), TRUE)) return FailWithLastError();
  if (MoveFileReplace(target, to)) return true;
  const int saved = errno;
  ::DeleteFileW(WidePath(target).c_str());
  errno = saved;
  return false;
}

bool LinkFile(const std::string& existing, const std::string& newName) {
  return ::CreateHardLinkW(WidePath(newName).c_str(), WidePath(existing).c_str(), nullptr) || FailWithLastError();
}

// Windows writes a folder's entries through with the file system's own journal; a folder
// cannot be flushed by a handle as on POSIX, so there is nothing to do once it exists.
bool FlushDirectory(const std::string& dir) {
  if (DirectoryExists(dir.empty() ? "." : dir)) return true;
  errno = ENOENT;
  return false;
}

std::string FreeFileName(const std::string& stem, const std::string& ext, bool numbered) {
  std::string name = numbered ? stem + "1" + ext : stem + ext;
  for (uint64_t k = numbered ? 2 : 1; AttributesOf(name) != INVALID_FILE_ATTRIBUTES; ++k)
    name = stem + std::to_string(k) + ext;
  return name;
}

std::string ProgramFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return EnginePath(std::wstring_view(path.data(), n));
    path.resize(path.size() * 2);
  }
}

std::string ProgramDir() { return ExtractFileDir(ProgramFileName()); }

std::string ExpandFileName(std::string_view fileName) {
  const std::wstring wide = WidePath(fileName.empty() ? std::string_view(".") : fileName);
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return CanonicalPath(fileName);
  std::wstring full(needed, L'\0');
  const DWORD n = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  full.resize(n);
  std::string path = EnginePath(full);
  // A name ending in a folder keeps saying so.
  const char last = fileName.empty() ? '\0' : fileName.back();
  if ((last == '/' || last == '\\') && !path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace vaz
