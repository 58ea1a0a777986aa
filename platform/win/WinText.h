#pragma once
// The Windows border of the platform layer: <windows.h> without the macros that would rename
// the engine's own functions (DeleteFile, CopyFile, ...), UTF-8 paths made wide, and system
// errors carried as errno values, as the layers above test them.
#include <windows.h>
#undef DeleteFile
#undef CopyFile
#undef MoveFile
#undef CreateFile
#undef GetMessage

#include <string>
#include <string_view>

namespace vaz {

// UTF-8 text to UTF-16 and back (surrogate pairs past U+FFFF).
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

// A path for the wide file functions: '/' becomes '\', and an absolute path long enough to
// hit the old length limit gets the "\\?\" prefix (after which the system parses nothing).
std::wstring WidePath(std::string_view utf8);
// A path the system gave back, in the engine's form: '\' becomes '/', "\\?\" is dropped.
std::string EnginePath(std::wstring_view wide);

// The path of the entry name in the folder held open by folder (a handle of FolderHandle.h);
// false with errno set when the system cannot say where the folder is.
[[nodiscard]] bool FolderChildPath(int folder, std::string_view name, std::wstring& path);

// The errno value the layers above test for a system error code, EIO for codes without one.
int ErrnoFromWin32(DWORD code);
// Sets errno from GetLastError() and returns false, for the functions that answer false. Its
// result is always false, so a call made only to set errno may leave it unused.
bool FailWithLastError();
// The system's own text for a code (FormatMessageW), without the trailing line break.
std::string WindowsErrorMessage(DWORD code);

// Windows keeps handles within 32 bits (sign-extended) so that 32- and 64-bit processes can
// share them: the platform's int handles hold them.
inline int HandleToInt(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }
inline HANDLE IntToHandle(int handle) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)); }

// A file time as the engine keeps it, and back.
inline uint64_t FromFiletime(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
inline FILETIME ToFiletime(uint64_t time) {
  return FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
}

}  // namespace vaz
