#include "arcmaker/SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cerrno>

namespace vaz {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler may only do what is safe in a signal handler: one byte into a pipe, read on the
// window's thread.
int gSignalPipe[2] = {-1, -1};

extern "C" void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TSessionEnd::TSessionEnd(const QWidget& window, std::function<void()> onEnd)
    : FWindow(window), FOnEnd(std::move(onEnd)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  FSignals = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
  connect(FSignals, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    End();
  });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
}

TSessionEnd::~TSessionEnd() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  if (!FSignals) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
  delete FSignals;
  ::close(gSignalPipe[0]);
  ::close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

bool TSessionEnd::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
  const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
  // Only a shown window counts: the toolkit destroys hidden ones itself. Its id is asked for
  // only when it has one, since asking would make it.
  const QWindow* handle = FWindow.windowHandle();
  if (FWindow.isVisible() && handle && handle->handle() &&
      destroyed->window == static_cast<xcb_window_t>(handle->winId()))
    End();
  return false;
}

void TSessionEnd::End() {
  if (FEnded) return;
  FEnded = true;
  FOnEnd();
}

}  // namespace vaz
