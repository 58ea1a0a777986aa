#pragma once
// The ways the program ends other than a close of its window, which would otherwise leave it
// running without a window, or kill it in the middle of writing an archive: the window
// destroyed from outside (the X server then sends no close request), and the end of the
// session or a stop from a terminal (SIGTERM, SIGHUP, SIGINT).
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

class QSocketNotifier;
class QWidget;

namespace vaz {

class TSessionEnd : public QObject, public QAbstractNativeEventFilter {
 public:
  // onEnd runs once, on the window's thread, for whichever comes first. One per process: it
  // takes over the three signals.
  TSessionEnd(const QWidget& window, std::function<void()> onEnd);
  ~TSessionEnd() override;
  TSessionEnd(const TSessionEnd&) = delete;
  TSessionEnd& operator=(const TSessionEnd&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void End();

  const QWidget& FWindow;
  std::function<void()> FOnEnd;
  QSocketNotifier* FSignals = nullptr;
  bool FEnded = false;
};

}  // namespace vaz
