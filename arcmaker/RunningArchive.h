#pragma once
// The archive a job is writing, shared between the job's worker thread (which attaches and
// detaches it) and the window (which cancels it when it closes).
#include <mutex>

namespace vaz {

class TVazCompressionArchive;

class TRunningArchive {
 public:
  // A new job starts: nothing cancelled yet.
  void Reset();
  // Cancels the archive being written, and every archive attached later in the same job.
  void Cancel();
  bool Cancelled() const;

  // While attached, a cancel reaches the archive; the caller detaches before it frees it.
  void Attach(TVazCompressionArchive& archive);
  void Detach();

 private:
  mutable std::mutex FLock;
  TVazCompressionArchive* FArchive = nullptr;
  bool FCancelled = false;
};

// Keeps an archive attached for one scope.
class TAttachedArchive {
 public:
  TAttachedArchive(TRunningArchive& running, TVazCompressionArchive& archive) : FRunning(running) {
    FRunning.Attach(archive);
  }
  ~TAttachedArchive() { FRunning.Detach(); }
  TAttachedArchive(const TAttachedArchive&) = delete;
  TAttachedArchive& operator=(const TAttachedArchive&) = delete;

 private:
  TRunningArchive& FRunning;
};

}  // namespace vaz
