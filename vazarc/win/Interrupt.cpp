// Ctrl-C on Windows: the console calls the handler on a thread of its own, which may take the
// lock and cancel the running archive directly (no signal-safety limits as on POSIX).
#include "vazarc/Interrupt.h"

#include <windows.h>

#include "vazarc/InterruptState.h"

namespace vaz::cli {
namespace {

void Stop() {
  gInterrupted.store(true);
  CancelRunning();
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

void RequestInterrupt() { Stop(); }

}  // namespace vaz::cli
