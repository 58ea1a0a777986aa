/*
 * Converts between timespec and 64-bit tick counts, and splits a count into 32-bit halves or
 * rejoins them.
 */
#pragma once
// Windows-style file times: 100 ns units since 1601-01-01 UTC.
#include <cstdint>
#include <ctime>

#include <vazarchive/Export.h>

namespace vaz {

using TFileTime = uint64_t;

// 1970-01-01 in these units: 11644473600 seconds after 1601, times 10000000 ticks per second.
inline constexpr TFileTime kUnixEpochFileTime = 116444736000000000ULL;

VAZ_API TFileTime TimespecToFileTime(const timespec& ts);
VAZ_API timespec FileTimeToTimespec(TFileTime time);
VAZ_API TFileTime NowFileTime();

inline uint32_t FileTimeLow(TFileTime time) { return static_cast<uint32_t>(time); }
inline uint32_t FileTimeHigh(TFileTime time) { return static_cast<uint32_t>(time >> 32); }
inline TFileTime MakeFileTime(uint32_t low, uint32_t high) {
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return (static_cast<TFileTime>(high) << 32) | low;
}

}  // namespace vaz
