/*
 * Converts text, paths and error codes between the engine's UTF-8 and errno conventions and those
 * of Windows. Paths go out through WidePath and come back through EnginePath, which also undoes
 * the long-path prefix. Failures pass through ErrnoFromWin32, many codes sharing one errno value,
 * so the exact cause is lost there.
 */
#include "WinText.h"

#include <cerrno>

#include "Utf.h"

namespace vaz {

std::wstring WideText(std::string_view utf8) { return Utf8ToWide(utf8); }

std::string Utf8Text(std::wstring_view wide) { return WideToUtf8(wide); }

std::wstring WidePath(std::string_view utf8) {
  std::wstring path = Utf8ToWide(utf8);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  // Relative paths, and those already starting with "\\?\" or "\\.\", match neither test and stay
  // unprefixed at any length.
  const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
  const bool unc = path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\") && !path.starts_with(L"\\\\.\\");
  // MAX_PATH is 260, so the prefix starts at 248 characters. "\\srv\share\x" would become
  // "\\?\UNC\srv\share\x".
  if (path.size() >= MAX_PATH - 12 && (drive || unc)) {
    // The prefixed form takes the path as it is: "." and ".." must be gone by now.
    path = unc ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
  }
  return path;
}

std::string EnginePath(std::wstring_view wide) {
  // Tested before the shorter prefix, which matches too and would leave "UNC\srv\share"; this way
  // the result is "//srv/share".
  if (wide.starts_with(L"\\\\?\\UNC\\")) {
    std::wstring rest = L"\\\\" + std::wstring(wide.substr(8));
    return EnginePath(rest);
  }
  if (wide.starts_with(L"\\\\?\\")) wide.remove_prefix(4);
  std::string path = WideToUtf8(wide);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

int ErrnoFromWin32(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_MOD_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_TOO_MANY_LINKS: return EMLINK;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return ENOSYS;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK: return EINVAL;
    default: return EIO;
  }
}

bool FailWithLastError() {
  // Call this right after the failed call, since another system call may overwrite the last error.
  errno = ErrnoFromWin32(::GetLastError());
  return false;
}

std::string WindowsErrorMessage(DWORD code) {
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in text, hence the cast; LocalFree
  // releases it once copied. Inserts such as %1 stay unexpanded because no arguments are passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length && text ? Utf8Text(std::wstring_view(text, length)) : std::string();
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  // Tested after trimming, so a blank message also falls back to the number.
  if (message.empty()) message = "System error " + std::to_string(code);
  return message;
}

}  // namespace vaz
