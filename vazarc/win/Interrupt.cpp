// Ctrl-C on Windows: the console calls the handler on a thread of its own, which may take the
// lock and cancel the running archive directly (no signal-safety limits as on POSIX).
#include "vazarc/Interrupt.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace vaz::cli {
namespace {

std::atomic<bool> gInterrupted{false};
std::mutex gCancelLock;
std::function<void()> gCancel;  // guarded by gCancelLock; empty while nothing runs

void Stop() {
  gInterrupted.store(true);
  std::lock_guard lock(gCancelLock);
  if (gCancel) gCancel();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      Stop();
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void InstallInterruptHandler() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool InterruptRequested() { return gInterrupted.load(); }

void RequestInterrupt() { Stop(); }

TCancelScope::TCancelScope(std::function<void()> cancel) {
  std::lock_guard lock(gCancelLock);
  gCancel = std::move(cancel);
  if (gInterrupted.load()) gCancel();
}

TCancelScope::~TCancelScope() {
  std::lock_guard lock(gCancelLock);
  gCancel = nullptr;
}

}  // namespace vaz::cli
