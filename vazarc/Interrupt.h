#pragma once
// Ctrl-C. The signal handler only writes a byte to a pipe (async-signal-safe); a watcher thread
// turns that into a cancellation of the archive that is running, which the engine's callbacks
// then see at their next report.
#include <functional>

namespace vaz::cli {

// Installs handlers for SIGINT, SIGTERM and SIGHUP and starts the watcher. Call once.
void InstallInterruptHandler();

// True once a stop was asked for.
bool InterruptRequested();

// Asks for a stop as Ctrl-C does (the user quit at a question).
void RequestInterrupt();

// While it lives, a stop calls cancel (on the watcher thread). A stop that came before it
// calls cancel at once.
class TCancelScope {
 public:
  explicit TCancelScope(std::function<void()> cancel);
  ~TCancelScope();
  TCancelScope(const TCancelScope&) = delete;
  TCancelScope& operator=(const TCancelScope&) = delete;
};

}  // namespace vaz::cli
