#pragma once
// POSIX file types and time markers as archives record them: stored modes carry these values
// whatever system extracts them, so they are defined where the system's C library lacks them
// (Windows), with the POSIX values.
#include <sys/stat.h>

#include <climits>
#include <ctime>

#ifndef S_IFLNK
#define S_IFLNK 0120000
#endif
#ifndef S_IFSOCK
#define S_IFSOCK 0140000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m) & S_IFMT) == S_IFLNK)
#endif
// A timespec with this tv_nsec leaves the time as it is.
#ifndef UTIME_OMIT
#define UTIME_OMIT ((1l << 30) - 2l)
#endif
// The longest name of one folder entry, in bytes of UTF-8 (Windows counts 255 UTF-16 units,
// which the name checks leave to the system).
#ifndef NAME_MAX
#define NAME_MAX 255
#endif
