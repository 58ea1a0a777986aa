/*
 * Appends text to a pending string or hands it straight to write(2), depending on the descriptor
 * and the buffering flag. Both ways out end in WriteOut, which takes no lock itself and relies on
 * its callers holding FLock. The two process-wide outputs are function statics, created on first
 * use.
 */
#include "vazarc/TextOutput.h"

#include <unistd.h>

#include <cerrno>

namespace vaz::cli {

namespace {

// Large pieces for a long listing.
constexpr size_t kPieceSize = 64 * 1024;

}  // namespace

TTextOutput& TTextOutput::operator<<(std::string_view text) {
  std::lock_guard lock(FLock);
  if (FFd >= 0 && !FBuffered) {
    WriteOut(text);
    return *this;
  }
  FPending += text;
  if (FFd >= 0 && FPending.size() >= kPieceSize) {
    WriteOut(FPending);
    FPending.clear();
  }
  return *this;
}

void TTextOutput::Flush() {
  std::lock_guard lock(FLock);
  if (FFd < 0 || FPending.empty()) return;
  WriteOut(FPending);
  FPending.clear();
}

void TTextOutput::WriteOut(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(FFd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing names no cause of its own.
      if (FFailedWith == 0) FFailedWith = n < 0 ? errno : EIO;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

TTextOutput& StandardOutput() {
  static TTextOutput output(STDOUT_FILENO, true);
  return output;
}

TTextOutput& StandardError() {
  static TTextOutput output(STDERR_FILENO, false);
  return output;
}

bool ReadStandardInputLine(std::string& line) {
  line.clear();
  // Tells an empty line from the end of input: "ab" without a line end still returns true, and the
  // call after it returns false.
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return any;
    any = true;
    if (c == '\n') return true;
    line += c;
  }
}

}  // namespace vaz::cli
