/*
 * One mutex guards the archive pointer and the cancel flag together, so a cancel takes effect
 * whether it comes before or after the archive is attached.
 */
#include "arcmaker/RunningArchive.h"

#include <vazarchive/model/CompressionArchive.h>

namespace vaz {

void TRunningArchive::Reset() {
  std::lock_guard lock(FLock);
  FCancelled = false;
}

void TRunningArchive::Cancel() {
  std::lock_guard lock(FLock);
  FCancelled = true;
  if (FArchive) FArchive->SetCancelCurrentOperation(true);
}

bool TRunningArchive::Cancelled() const {
  std::lock_guard lock(FLock);
  return FCancelled;
}

void TRunningArchive::Attach(TVazCompressionArchive& archive) {
  std::lock_guard lock(FLock);
  FArchive = &archive;
  if (FCancelled) archive.SetCancelCurrentOperation(true);
}

void TRunningArchive::Detach() {
  // Waits out a Cancel still using the pointer, before the caller frees the archive.
  std::lock_guard lock(FLock);
  FArchive = nullptr;
}

}  // namespace vaz
