#include "vazarc/Password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "vazarc/Interrupt.h"

namespace vaz::cli {

TSecret::TSecret(TSecret&& other) noexcept : FText(std::move(other.FText)) { other.Wipe(); }

TSecret& TSecret::operator=(TSecret&& other) noexcept {
  if (this != &other) {
    Wipe();
    FText = std::move(other.FText);
    other.Wipe();
  }
  return *this;
}

void TSecret::Wipe() {
  if (!FText.empty()) explicit_bzero(FText.data(), FText.size());
  FText.clear();
}

TSecret ReadPasswordFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EPasswordError("cannot read the password file " + fileName + ": " + std::strerror(errno));
  TSecret line;
  std::string text;
  text.reserve(1024);
  std::getline(in, text);
  if (in.bad()) {
    explicit_bzero(text.data(), text.size());
    throw EPasswordError("cannot read the password file " + fileName);
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  line = TSecret(std::move(text));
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
  int Fd() const { return FFd; }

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

  // One line, read byte by byte so nothing beyond it is consumed; the buffer is wiped by the
  // TSecret that takes it.
  TSecret ReadLine() {
    std::string text;
    text.reserve(1024);  // so that growing leaves no copies of the password in freed memory
    for (;;) {
      char c;
      ssize_t n = read(FFd, &c, 1);
      if (n < 0 && errno == EINTR) {
        if (InterruptRequested()) {
          explicit_bzero(text.data(), text.size());
          throw EPasswordInterrupted();
        }
        continue;
      }
      if (n <= 0 || c == '\n') break;
      text += c;
    }
    if (InterruptRequested()) {
      explicit_bzero(text.data(), text.size());
      throw EPasswordInterrupted();
    }
    return TSecret(std::move(text));
  }

 private:
  int FFd;
};

}  // namespace

TSecret PromptPassword(bool verify) {
  TTerminal tty;
  TSecret first;
  {
    TEchoOff echoOff(tty.Fd());
    tty.Say("Enter password (will not be echoed):");
    first = tty.ReadLine();
    tty.Say("\n");
    if (verify) {
      tty.Say("Verify password (will not be echoed):");
      TSecret second = tty.ReadLine();
      tty.Say("\n");
      if (second.Text() != first.Text()) throw EPasswordError("the two passwords differ");
    }
  }
  return first;
}

}  // namespace vaz::cli
