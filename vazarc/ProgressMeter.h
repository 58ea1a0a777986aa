#pragma once
// One line of progress on standard error, redrawn in place, only when standard error is a
// terminal: a pipe or a log file gets none of it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace vaz::cli {

class TProgressMeter {
 public:
  // Draws only when enabled and fd 2 is a terminal.
  explicit TProgressMeter(bool enabled);
  ~TProgressMeter() { Finish(); }
  TProgressMeter(const TProgressMeter&) = delete;
  TProgressMeter& operator=(const TProgressMeter&) = delete;

  bool Active() const { return FActive; }

  // Safe from any thread: the library reports from its workers, sometimes at once.
  void Update(int64_t value, int64_t max);
  // Clears the line.
  void Finish();

  // "42% 12.5 MiB 3.1 MiB/s 0:04 left"; exposed for its tests.
  static std::string FormatLine(int64_t value, int64_t max, double seconds);

 private:
  using TClock = std::chrono::steady_clock;
  bool FActive;
  TClock::time_point FStart;
  std::atomic<int64_t> FNextDrawNs{0};
  std::mutex FDrawLock;
  bool FDrawn = false;
};

std::string FormatBytes(double bytes);

}  // namespace vaz::cli
