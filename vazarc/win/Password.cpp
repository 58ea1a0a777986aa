// Passwords on Windows: a file read through its handle straight into the secret, or the
// console with echo turned off in its input mode. The console hands UTF-16, which becomes
// UTF-8 character by character so that no whole copy of the password is left elsewhere.
#include "vazarc/Password.h"

#include <windows.h>

#include <string_view>

#include "Utf.h"
#include "WinText.h"
#include "vazarc/Interrupt.h"
#include "vazarc/PasswordFileLine.h"
#include "vazarc/PasswordPrompt.h"

namespace vaz::cli {

namespace {

// Owns one Win32 handle and closes it on scope exit. INVALID_HANDLE_VALUE, not null, marks a
// failed open, because that is what CreateFileW returns. Copying is deleted since two owners would
// close the same handle twice.
class THandle {
 public:
  explicit THandle(HANDLE handle) : FHandle(handle) {}
  ~THandle() {
    if (FHandle != INVALID_HANDLE_VALUE) ::CloseHandle(FHandle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return FHandle; }

 private:
  HANDLE FHandle;
};

}  // namespace

TSecret ReadPasswordFile(const std::string& fileName) {
  THandle file(::CreateFileW(WidePath(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE)
    throw EPasswordError("cannot read the password file " + fileName + ": " + WindowsErrorMessage(::GetLastError()));
  // A device (the console, NUL) could be read for ever; a pipe is fine.
  const DWORD type = ::GetFileType(file.Get());
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE)
    throw EPasswordError("the password file " + fileName + " is not a regular file or a pipe");
  // The callback reports the end of input as 0 and a real failure by throwing, so a read error
  // can't pass for a short password file.
  return ReadPasswordLine(fileName, [&](char* data, size_t size) -> size_t {
    DWORD n = 0;
    if (!::ReadFile(file.Get(), data, static_cast<DWORD>(size), &n, nullptr)) {
      const DWORD code = ::GetLastError();
      // ReadFile fails with ERROR_BROKEN_PIPE once a pipe's writer has closed its end, which is
      // the normal end of piped input.
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
      throw EPasswordError("cannot read the password file " + fileName + ": " + WindowsErrorMessage(code));
    }
    return n;
  });
}

namespace {

// Echo off (line input kept, so that Enter ends the line) however the prompt ends.
class TEchoOff {
 public:
  explicit TEchoOff(HANDLE input) : FInput(input) {
    if (!::GetConsoleMode(input, &FSaved)) throw EPasswordError("cannot set up the console for the password");
    ::SetConsoleMode(input, (FSaved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT |
                                ENABLE_PROCESSED_INPUT);
  }
  ~TEchoOff() { ::SetConsoleMode(FInput, FSaved); }
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

 private:
  HANDLE FInput;
  DWORD FSaved = 0;
};

class TConsole {
 public:
  // CONIN$ and CONOUT$ name the console itself, so the prompt works even with standard input or
  // output redirected. If only one opens, the throw still closes it, as both members are already
  // constructed.
  TConsole()
      : FInput(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr)),
        FOutput(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {
    if (FInput.Get() == INVALID_HANDLE_VALUE || FOutput.Get() == INVALID_HANDLE_VALUE)
      throw EPasswordError("no console to ask for the password on; use --password-file FILE");
  }
  // The caller must keep the result for as long as echo should stay off, and no longer than this
  // console, whose handle it borrows.
  TEchoOff EchoOff() const { return TEchoOff(FInput.Get()); }

  void Say(const char* text) {
    const std::wstring wide = Utf8ToWide(text);
    DWORD written = 0;
    ::WriteConsoleW(FOutput.Get(), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

  TSecret ReadLine() {
    TSecret text;
    text.Reserve(TSecret::kTypicalCapacity);
    wchar_t units[2] = {0, 0};
    std::string character;
    for (;;) {
      DWORD n = 0;
      if (!::ReadConsoleW(FInput.Get(), units, 1, &n, nullptr) || n == 0 || InterruptRequested()) break;
      // Enter arrives as "\r\n" in line mode. Reading on to the '\n' keeps it from being taken as
      // an empty answer by the next read.
      if (units[0] == L'\r') continue;
      if (units[0] == L'\n') break;
      int count = 1;
      // A high surrogate can't be converted alone, so its partner is read first: D83D then DE00
      // become the one character F0 9F 98 80 in UTF-8.
      if (units[0] >= 0xD800 && units[0] <= 0xDBFF) {
        if (!::ReadConsoleW(FInput.Get(), units + 1, 1, &n, nullptr) || n == 0) break;
        count = 2;
      }
      character = WideToUtf8(std::wstring_view(units, static_cast<size_t>(count)));
      text.Append(character);
      WipeString(character);
    }
    WipeMemory(units, sizeof units);
    // Ctrl-C also ends the loop above, so without this check a half-typed password would be
    // returned as the answer.
    if (InterruptRequested()) throw EPasswordInterrupted();
    return text;
  }

 private:
  THandle FInput;
  THandle FOutput;
};

}  // namespace

TSecret PromptPassword(bool verify) { return PromptOnConsole<TConsole>(verify); }

}  // namespace vaz::cli
