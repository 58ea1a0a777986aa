/*
 * Checks conversion between POSIX times and FILETIME values, which count 100-nanosecond steps from
 * 1601, and the split into 32-bit halves.
 */
#include <vazarchive/platform/FileTime.h>

#include <gtest/gtest.h>

using namespace vaz;

TEST(FileTime, ConversionsBothWays) {
  EXPECT_EQ(TimespecToFileTime(timespec{0, 0}), 116444736000000000ULL);
  // One second is 10,000,000 steps and 250 nanoseconds are 2 whole steps; the remaining 50 are
  // dropped.
  EXPECT_EQ(TimespecToFileTime(timespec{1, 250}), 116444736000000000ULL + 10000002ULL);
  const TFileTime t = 133000000001234567ULL;
  const timespec ts = FileTimeToTimespec(t);
  EXPECT_EQ(ts.tv_nsec % 100, 0);
  EXPECT_EQ(TimespecToFileTime(ts), t);
  // Before 1970: seconds negative, nanoseconds still in range.
  const timespec old = FileTimeToTimespec(kUnixEpochFileTime - 5);
  EXPECT_EQ(old.tv_sec, -1);
  EXPECT_EQ(old.tv_nsec, 999999500);
  EXPECT_EQ(TimespecToFileTime(old), kUnixEpochFileTime - 5);
  // Results that don't fit are clamped: times before 1601 give 0, and times too far ahead give the
  // largest value.
  EXPECT_EQ(TimespecToFileTime(timespec{-20000000000LL, 0}), 0u);
  EXPECT_EQ(TimespecToFileTime(timespec{INT64_MAX, 0}), UINT64_MAX);
  EXPECT_EQ(FileTimeToTimespec(UINT64_MAX).tv_sec, 1844674407370LL - 11644473600LL);
  EXPECT_GT(NowFileTime(), 133000000000000000ULL);
  EXPECT_EQ(FileTimeLow(0x1122334455667788ULL), 0x55667788u);
  EXPECT_EQ(FileTimeHigh(0x1122334455667788ULL), 0x11223344u);
  EXPECT_EQ(MakeFileTime(0x55667788u, 0x11223344u), 0x1122334455667788ULL);
}
