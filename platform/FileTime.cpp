#include <vazarchive/platform/FileTime.h>

#include <limits>

namespace vaz {

namespace {
constexpr uint64_t kTicksPerSecond = 10000000;
}

TFileTime TimespecToFileTime(const timespec& ts) {
  const int64_t epochSeconds = static_cast<int64_t>(kUnixEpochFileTime / kTicksPerSecond);
  const int64_t seconds = static_cast<int64_t>(ts.tv_sec);
  // Times before 1601 have no file-time form; times past its end (year 60056) are clamped.
  if (seconds < -epochSeconds) return 0;
  const uint64_t sinceEpoch1601 = static_cast<uint64_t>(seconds) + static_cast<uint64_t>(epochSeconds);
  if (sinceEpoch1601 > std::numeric_limits<uint64_t>::max() / kTicksPerSecond - 1)
    return std::numeric_limits<TFileTime>::max();
  return sinceEpoch1601 * kTicksPerSecond + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

timespec FileTimeToTimespec(TFileTime time) {
  const uint64_t seconds1601 = time / kTicksPerSecond;
  const uint64_t epochSeconds = kUnixEpochFileTime / kTicksPerSecond;
  timespec ts{};
  // Signed only after the division, so that times before 1970 give a negative tv_sec and a
  // tv_nsec in range, and late times do not overflow.
  ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(seconds1601) - static_cast<int64_t>(epochSeconds));
  ts.tv_nsec = static_cast<long>((time % kTicksPerSecond) * 100);
  return ts;
}

TFileTime NowFileTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return TimespecToFileTime(ts);
}

}  // namespace vaz
