#pragma once
// The one POSIX time constant the engine's time pairs use that Windows' C library lacks: the
// value of a timespec that means "leave this time as it is".
#include <ctime>

#ifndef UTIME_OMIT
#define UTIME_OMIT ((1l << 30) - 2l)
#endif
