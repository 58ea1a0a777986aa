#pragma once
// Text for standard output and standard error, written with write(2) rather than through the
// C++ streams: setting those up (the eight standard streams and the facets of their locale)
// would cost every run of the program a good part of its memory before it does anything.
// Standard output collects what it is given and writes it in large pieces, on Flush() or
// when it is destroyed; standard error writes each piece at once. A write the system refuses
// drops that text and the output remembers why (FailedWith), so that the run can end with an
// error instead of having lost text in silence.
#include <charconv>
#include <concepts>
#include <mutex>
#include <string>
#include <string_view>

namespace vaz::cli {

class TTextOutput {
 public:
  // fd below 0: the text is only collected, for Text().
  TTextOutput(int fd, bool buffered) : FFd(fd), FBuffered(buffered) {}
  ~TTextOutput() { Flush(); }
  TTextOutput(const TTextOutput&) = delete;
  TTextOutput& operator=(const TTextOutput&) = delete;

  TTextOutput& operator<<(std::string_view text);
  TTextOutput& operator<<(const std::string& text) { return *this << std::string_view(text); }
  TTextOutput& operator<<(const char* text) { return *this << std::string_view(text); }
  TTextOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // Numbers in decimal, as the streams print them; a truth value has no form of its own here.
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  TTextOutput& operator<<(T value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return *this << std::string_view(digits, static_cast<size_t>(end - digits));
  }

  void Flush();
  // What was collected and not yet written (all of it without a descriptor).
  const std::string& Text() const { return FPending; }
  // The errno of the first write the system refused; 0 while every write went through.
  int FailedWith() const { return FFailedWith; }

 private:
  void WriteOut(std::string_view text);

  int FFd;
  bool FBuffered;
  std::string FPending;
  int FFailedWith = 0;
  std::mutex FLock;
};

TTextOutput& StandardOutput();
TTextOutput& StandardError();

// One line of standard input without its line end, read byte by byte so that nothing after
// it is taken; false at the end of the input with nothing read.
bool ReadStandardInputLine(std::string& line);

}  // namespace vaz::cli
