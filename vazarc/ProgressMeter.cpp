/*
 * Builds the progress text and writes it straight to file descriptor 2, over the line drawn
 * before. Worker threads calling Update compete for one time slot, then try the lock without
 * waiting, so drawing never holds up another worker. Finish does wait for the lock, so it erases a
 * line only once it is fully drawn.
 */
#include "vazarc/ProgressMeter.h"

#include <unistd.h>

#include <cstdio>

namespace vaz::cli {
namespace {

constexpr int64_t kRedrawNs = 100'000'000;  // ten lines a second are plenty for the eye

void WriteAll(const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(2, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

std::string FormatBytes(double bytes) {
  static const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  // 1536 becomes "1.5 KiB"; the bound on unit keeps the index inside kUnits, so larger values stay
  // in TiB.
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return buf;
}

std::string TProgressMeter::FormatLine(int64_t value, int64_t max, double seconds) {
  std::string line;
  char buf[64];
  if (max > 0) {
    // Rounds down, so 999 of 1000 shows 99% and 100% appears only at the end.
    int64_t pct = value >= max ? 100 : value * 100 / max;
    std::snprintf(buf, sizeof buf, "%3d%% ", static_cast<int>(pct));
    line += buf;
  }
  line += FormatBytes(static_cast<double>(value));
  if (seconds > 0.2 && value > 0) {
    double rate = static_cast<double>(value) / seconds;
    line += "  " + FormatBytes(rate) + "/s";
    if (max > value) {
      // 300 of 1000 after 3 s is a rate of 100, so 700 remaining gives 7 and "0:07 left".
      auto left = static_cast<int64_t>(static_cast<double>(max - value) / rate + 0.5);
      std::snprintf(buf, sizeof buf, "  %d:%02d left", static_cast<int>(left / 60), static_cast<int>(left % 60));
      line += buf;
    }
  }
  return line;
}

TProgressMeter::TProgressMeter(bool enabled) : FActive(enabled && isatty(2)), FStart(TClock::now()) {}

void TProgressMeter::Update(int64_t value, int64_t max) {
  if (!FActive) return;
  int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now() - FStart).count();
  int64_t next = FNextDrawNs.load(std::memory_order_relaxed);
  // Of several threads that read the same next, only one exchange succeeds and draws.
  if (now < next || !FNextDrawNs.compare_exchange_strong(next, now + kRedrawNs)) return;
  std::unique_lock lock(FDrawLock, std::try_to_lock);
  if (!lock) return;
  WriteAll("\r" + FormatLine(value, max, static_cast<double>(now) / 1e9) + "\033[K");
  FDrawn = true;
}

void TProgressMeter::Finish() {
  if (!FActive) return;
  std::lock_guard lock(FDrawLock);
  if (FDrawn) WriteAll("\r\033[K");
  // A second Finish, such as the destructor's, then writes nothing.
  FDrawn = false;
}

}  // namespace vaz::cli
