#include "platform/FileTime.h"

namespace vaz {

namespace {
constexpr int64_t kTicksPerSecond = 10000000;
}

TFileTime TimespecToFileTime(const timespec& ts) {
  const int64_t ticks = static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 +
                        static_cast<int64_t>(kUnixEpochFileTime);
  // Times before 1601 have no file-time form.
  return ticks < 0 ? 0 : static_cast<TFileTime>(ticks);
}

timespec FileTimeToTimespec(TFileTime time) {
  // Signed arithmetic so that times before 1970 give a negative tv_sec and a positive tv_nsec.
  const int64_t ticks = static_cast<int64_t>(time) - static_cast<int64_t>(kUnixEpochFileTime);
  int64_t seconds = ticks / kTicksPerSecond;
  int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>(rest * 100);
  return ts;
}

TFileTime NowFileTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return TimespecToFileTime(ts);
}

}  // namespace vaz
