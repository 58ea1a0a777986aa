#pragma once
// Events the window posts to itself. Posting is the only thing that is safe from the threads
// the archive library reports progress on, and from the job's worker thread.
#include <QEvent>
#include <cstdint>
#include <string>
#include <utility>

namespace vaz {

// The private progress message: the low 32 bits of the work done and of the total.
class TProgressUpdateEvent : public QEvent {
 public:
  static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 0x99);
  TProgressUpdateEvent(uint32_t wParam, uint32_t lParam) : QEvent(EventType), WParam(wParam), LParam(lParam) {}
  const uint32_t WParam;
  const uint32_t LParam;
};

// The end of a job, from its worker thread: the result of the build, or the message of an
// error the build let through.
class TJobFinishedEvent : public QEvent {
 public:
  static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 0x9A);
  TJobFinishedEvent(int32_t result, std::string failure, bool failed)
      : QEvent(EventType), Result(result), Failure(std::move(failure)), Failed(failed) {}
  const int32_t Result;
  const std::string Failure;
  const bool Failed;
};

}  // namespace vaz
