/*
 * Keeps the stop flag and the single cancel function of the running archive. CancelRunning and
 * TCancelScope meet under gCancelLock, so cancel never runs after its scope has ended. Scopes must
 * not nest, since they share one slot.
 */
#include "vazarc/Interrupt.h"
#include "vazarc/InterruptState.h"

#include <mutex>

namespace vaz::cli {

std::atomic<bool> gInterrupted{false};

namespace {

std::mutex gCancelLock;
std::function<void()> gCancel;  // guarded by gCancelLock; empty while nothing runs

}  // namespace

void CancelRunning() {
  std::lock_guard lock(gCancelLock);
  if (gCancel) gCancel();
}

bool InterruptRequested() { return gInterrupted.load(); }

TCancelScope::TCancelScope(std::function<void()> cancel) {
  std::lock_guard lock(gCancelLock);
  gCancel = std::move(cancel);
  // Covers a stop whose CancelRunning found gCancel empty.
  if (gInterrupted.load()) gCancel();
}

TCancelScope::~TCancelScope() {
  std::lock_guard lock(gCancelLock);
  gCancel = nullptr;
}

}  // namespace vaz::cli
