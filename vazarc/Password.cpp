#include "vazarc/Password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vazarc/Interrupt.h"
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

// Read straight into the secret with plain read(2): a file stream would keep its own buffer
// of the file and free it unwiped.
struct TChunk {
  char Data[256];
  ~TChunk() { WipeMemory(Data, sizeof Data); }
};

}  // namespace

TSecret ReadPasswordFile(const std::string& fileName) {
  TFileHandle file(open(fileName.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (file.Fd() < 0) throw EPasswordError("cannot read the password file " + fileName + ": " + std::strerror(errno));
  // A device (/dev/zero, a terminal) could be read for ever; a pipe from the shell is fine.
  struct stat st {};
  if (fstat(file.Fd(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)))
    throw EPasswordError("the password file " + fileName + " is not a regular file or a FIFO");
  TSecret line;
  line.Reserve(TSecret::kTypicalCapacity);
  TChunk chunk;
  size_t total = 0;
  for (;;) {
    const ssize_t n = read(file.Fd(), chunk.Data, sizeof chunk.Data);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EPasswordError("cannot read the password file " + fileName + ": " + std::strerror(errno));
    if (n == 0) break;
    const std::string_view got(chunk.Data, static_cast<size_t>(n));
    const size_t end = got.find('\n');
    total += std::min(got.size(), end);
    if (total > kMaxPasswordFileLine)
      throw EPasswordError("the password in " + fileName + " is longer than 4 KiB");
    line.Append(got.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  if (!line.Empty() && line.Text().back() == '\r') line.PopBack();
  return line;
}

namespace {

// Restores the terminal however the prompt ends.
class TEchoOff {
 public:
  explicit TEchoOff(int fd) : FFd(fd) {
    if (tcgetattr(fd, &FSaved) != 0) throw EPasswordError("cannot set up the terminal for the password");
    termios quiet = FSaved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    quiet.c_lflag |= ICANON;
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
      if (n <= 0 || c == '\n') break;
      text.Append(c);
    }
    WipeMemory(&c, sizeof c);
    if (InterruptRequested()) throw EPasswordInterrupted();
    return text;
  }

 private:
  int FFd;
};

}  // namespace

TSecret PromptPassword(bool verify) { return PromptOnConsole<TTerminal>(verify); }

}  // namespace vaz::cli
