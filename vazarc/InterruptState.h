#pragma once
// What Interrupt.cpp and win/Interrupt.cpp share: the stop flag and the cancellation of
// whatever archive is running (InterruptScope.cpp).
#include <atomic>

namespace vaz::cli {

// Set by the system's stop handler; lock-free, since a POSIX signal handler sets it.
extern std::atomic<bool> gInterrupted;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Cancels the running archive, if any (never from a signal handler: it takes a lock).
void CancelRunning();

}  // namespace vaz::cli
