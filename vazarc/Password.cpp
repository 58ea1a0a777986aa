/*
 * Gets a password into a TSecret from a file or from /dev/tty, with guards whose destructors close
 * the descriptor and restore the echo even when an exception passes through. ReadPasswordFile
 * checks what it opened, then lends ReadPasswordLine a read callback that reports 0 at the end of
 * the file. PromptPassword runs PromptOnConsole over TTerminal; the TEchoOff guard it takes must
 * end before that TTerminal, because it restores the terminal through the same descriptor.
 */
#include "vazarc/Password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vazarc/Interrupt.h"
#include "vazarc/PasswordFileLine.h"
#include "vazarc/PasswordPrompt.h"

namespace vaz::cli {

namespace {

// Closes the file however the reading ends.
class TFileHandle {
 public:
  explicit TFileHandle(int fd) : FFd(fd) {}
  ~TFileHandle() {
    if (FFd >= 0) close(FFd);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  int Fd() const { return FFd; }

 private:
  int FFd;
};

}  // namespace

TSecret ReadPasswordFile(const std::string& fileName) {
  // O_NOCTTY keeps a terminal named here from becoming the controlling one before the check below
  // refuses it.
  TFileHandle file(open(fileName.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (file.Fd() < 0) throw EPasswordError("cannot read the password file " + fileName + ": " + std::strerror(errno));
  // A device (/dev/zero, a terminal) could be read for ever; a pipe from the shell is fine.
  struct stat st {};
  if (fstat(file.Fd(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)))
    throw EPasswordError("the password file " + fileName + " is not a regular file or a FIFO");
  return ReadPasswordLine(fileName, [&](char* data, size_t size) -> size_t {
    for (;;) {
      const ssize_t n = read(file.Fd(), data, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR)
        throw EPasswordError("cannot read the password file " + fileName + ": " + std::strerror(errno));
    }
  });
}

namespace {

// Restores the terminal however the prompt ends.
class TEchoOff {
 public:
  explicit TEchoOff(int fd) : FFd(fd) {
    if (tcgetattr(fd, &FSaved) != 0) throw EPasswordError("cannot set up the terminal for the password");
    termios quiet = FSaved;
    // ECHONL goes too: in canonical mode it would echo the newline even without ECHO.
    // PromptOnConsole writes that line break itself.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    quiet.c_lflag |= ICANON;
    // TCSAFLUSH also drops unread input, so keys typed before the prompt don't become part of the
    // password.
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  ~TEchoOff() { tcsetattr(FFd, TCSAFLUSH, &FSaved); }
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

 private:
  int FFd;
  termios FSaved{};
};

class TTerminal {
 public:
  TTerminal() : FFd(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (FFd < 0) throw EPasswordError("no terminal to ask for the password on; use --password-file FILE");
  }
  ~TTerminal() { close(FFd); }
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;
  TEchoOff EchoOff() const { return TEchoOff(FFd); }

  void Say(const char* text) {
    size_t len = std::strlen(text);
    while (len > 0) {
      ssize_t n = write(FFd, text, len);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text += n;
      len -= static_cast<size_t>(n);
    }
  }

  // One line, read byte by byte so nothing beyond it is consumed, straight into the secret.
  TSecret ReadLine() {
    TSecret text;
    text.Reserve(TSecret::kTypicalCapacity);
    char c = 0;
    for (;;) {
      ssize_t n = read(FFd, &c, 1);
      if (n < 0 && errno == EINTR) {
        if (InterruptRequested()) break;
        continue;
      }
      // End of input or a read error ends the line like a newline, keeping what was typed so far.
      if (n <= 0 || c == '\n') break;
      text.Append(c);
    }
    WipeMemory(&c, sizeof c);
    // Asked again after the loop, so a Ctrl-C noted while the line was being completed still
    // discards the answer.
    if (InterruptRequested()) throw EPasswordInterrupted();
    return text;
  }

 private:
  int FFd;
};

}  // namespace

TSecret PromptPassword(bool verify) { return PromptOnConsole<TTerminal>(verify); }

}  // namespace vaz::cli
