/*
 * Carries a stop from a signal to the running archive in two steps, because a signal handler must
 * not take a lock. OnStopSignal sets gInterrupted and wakes WatchForStops, which calls gCancel
 * under gCancelLock. TCancelScope fills and empties gCancel under the same lock; there is one
 * slot, so scopes must not nest.
 */
#include "vazarc/Interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace vaz::cli {
namespace {

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");
int gWakePipe[2] = {-1, -1};

std::mutex gCancelLock;
std::function<void()> gCancel;  // guarded by gCancelLock; empty while nothing runs

extern "C" void OnStopSignal(int) {
  // write may change errno under the code that the signal broke into.
  int saved = errno;
  gInterrupted.store(true);
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(gWakePipe[1], &byte, 1);
  errno = saved;
}

void WatchForStops() {
  for (;;) {
    char byte;
    ssize_t n = read(gWakePipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::lock_guard lock(gCancelLock);
    if (gCancel) gCancel();
  }
}

}  // namespace

void InstallInterruptHandler() {
  if (pipe2(gWakePipe, O_CLOEXEC) != 0) return;
  // A full pipe must never block the handler; one pending byte is enough.
  fcntl(gWakePipe[1], F_SETFL, O_NONBLOCK);
  std::thread(WatchForStops).detach();
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a password prompt must see EINTR
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

bool InterruptRequested() { return gInterrupted.load(); }

void RequestInterrupt() { ::kill(::getpid(), SIGINT); }

TCancelScope::TCancelScope(std::function<void()> cancel) {
  std::lock_guard lock(gCancelLock);
  gCancel = std::move(cancel);
  // The watcher may have found gCancel still empty. The flag is set before the byte is written, so
  // no stop is lost, but cancel can run twice.
  if (gInterrupted.load()) gCancel();
}

TCancelScope::~TCancelScope() {
  // Waits for a cancel in progress, so none runs once the scope has ended.
  std::lock_guard lock(gCancelLock);
  gCancel = nullptr;
}

}  // namespace vaz::cli
