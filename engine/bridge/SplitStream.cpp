/*
 * Presents a row of volume streams as one continuous stream. Reading, writing, seeking and sizing
 * all change volumes through SelectVolume, which asks the subclass for a volume and then for its
 * limit; the dynamic subclass forwards both requests to callbacks. The current volume, the
 * position inside it and the position in the whole row are shared by all these calls and must move
 * in step. No lock guards them here, so calls on one stream must not overlap.
 */
#include "SplitStream.h"

#include <vazarchive/platform/Errors.h>

#include <algorithm>

namespace vaz {

TVazSplitStream::TVazSplitStream(bool ForcePosition) : FForcePosition(ForcePosition) {}

// Index -1 stands for volume 0. Selecting the current volume again keeps its position, while a
// newly selected one starts at 0. FPosition is not touched, so a caller that changes volumes has
// to account for the distance itself.
bool TVazSplitStream::SelectVolume(int32_t Index) {
  if (Index == -1) Index = 0;
  if (Index == FVolumeIndex) return FVolume != nullptr;
  const int32_t oldIndex = FVolumeIndex;
  const int64_t oldVolumePosition = FVolumePosition;
  TStream* const oldVolume = FVolume;
  FVolumeIndex = Index;
  FVolumePosition = 0;
  FVolume = RequestVolume(Index);
  if (FVolume == nullptr) {
    // A missing volume is the end of the row, not an error: the caller stays where it was.
    FVolumeIndex = oldIndex;
    FVolumePosition = oldVolumePosition;
    FVolume = oldVolume;
    return false;
  }
  // Asked only once the volume exists, so a failed switch also leaves the old volume's limit in
  // force.
  FVolumeMaxSize = RequestVolumeMaxSize(Index);
  // The provider may hand out a stream that was used before; its own position has to match the 0
  // set above.
  FVolume->Seek(0, TSeekOrigin::soBeginning);
  return true;
}

int32_t TVazSplitStream::Read(void* Buffer, int32_t Count) {
  auto* bytes = static_cast<uint8_t*>(Buffer);
  int32_t done = 0;
  if (!SelectVolume(FVolumeIndex)) return 0;
  for (;;) {
    // Puts the volume back where this stream left it, in case something else moved it between
    // calls.
    if (FForcePosition) FVolume->Seek(FVolumePosition, TSeekOrigin::soBeginning);
    const int32_t n = std::max(0, FVolume->Read(bytes + done, Count - done));
    FVolumePosition += n;
    FPosition += n;
    done += n;
    // A short read, even of nothing, ends this volume.
    if (done == Count || !SelectVolume(FVolumeIndex + 1)) return done;
  }
}

int32_t TVazSplitStream::Write(const void* Buffer, int32_t Count) {
  const auto* bytes = static_cast<const uint8_t*>(Buffer);
  int32_t done = 0;
  if (!SelectVolume(FVolumeIndex)) return 0;
  for (;;) {
    if (FForcePosition) FVolume->Seek(FVolumePosition, TSeekOrigin::soBeginning);
    // With a limit of 100, position 90 and 30 bytes to write, this volume is offered 10 and the
    // next one 20. A volume already at its limit is offered nothing and the loop moves on.
    int64_t offer = Count - done;
    if (VolumeLimited() && FVolumePosition + offer > FVolumeMaxSize)
      offer = std::max<int64_t>(0, FVolumeMaxSize - FVolumePosition);
    const int32_t n =
        offer > 0 ? std::max(0, FVolume->Write(bytes + done, static_cast<int32_t>(offer))) : 0;
    FVolumePosition += n;
    FPosition += n;
    done += n;
    // A volume that takes less than offered is full; the rest goes to the next one.
    if (done == Count || !SelectVolume(FVolumeIndex + 1)) return done;
  }
}

int64_t TVazSplitStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t target;
  switch (Origin) {
    case TSeekOrigin::soBeginning: target = Offset; break;
    case TSeekOrigin::soCurrent: target = FPosition + Offset; break;
    case TSeekOrigin::soEnd: target = GetSize() + Offset; break;
    default: throw EVazStreamError("Error seeking stream");
  }
  // delta is the distance still to go and result the position reached so far. With volumes of 100,
  // going from 250 to 120 starts at delta -130: leaving volume 2 makes it -80 at 200, entering
  // volume 1 from its start makes it +20 at 100, and the last step goes forward to 120.
  int64_t delta = target - FPosition;
  int64_t result = FPosition;
  do {
    if (!SelectVolume(FVolumeIndex)) break;
    if (delta < 0 && -delta <= FVolumePosition) {
      FVolumePosition = FVolume->Seek(FVolumePosition + delta, TSeekOrigin::soBeginning);
      result += delta;
      FPosition = result;
      delta = 0;
    } else if (delta < 0) {
      if (FVolumeIndex == 0) break;
      delta += FVolumePosition;
      result -= FVolumePosition;
      FPosition = result;
      FVolumePosition = FVolume->Seek(0, TSeekOrigin::soBeginning);
      if (!SelectVolume(FVolumeIndex - 1)) break;
      // Going back, the earlier volume's real size counts, not its limit.
      const int64_t size = FVolume->GetSize();
      result -= size;
      FPosition = result;
      // SelectVolume left the earlier volume at its start, so delta may turn positive here and the
      // next round then moves forward.
      delta += size;
    } else if (delta > 0 && VolumeLimited() && FVolumePosition + delta >= FVolumeMaxSize) {
      delta -= FVolumeMaxSize - FVolumePosition;
      result += FVolumeMaxSize - FVolumePosition;
      FPosition = result;
      if (!SelectVolume(FVolumeIndex + 1)) {
        // The volume's own stream goes there too: a read at the end must find nothing.
        FVolumePosition = FVolume->Seek(FVolumeMaxSize, TSeekOrigin::soBeginning);
        break;
      }
    } else if (delta > 0) {
      FVolumePosition = FVolume->Seek(FVolumePosition + delta, TSeekOrigin::soBeginning);
      result += delta;
      FPosition = result;
      delta = 0;
    }
  } while (delta != 0);
  return result;
}

void TVazSplitStream::RestoreVolume(int32_t Index, int64_t VolumePosition, int64_t Position) {
  SelectVolume(Index);
  FPosition = Position;
  if (FVolume != nullptr) FVolumePosition = FVolume->Seek(VolumePosition, TSeekOrigin::soBeginning);
}

int64_t TVazSplitStream::GetSize() {
  const int32_t savedIndex = FVolumeIndex;
  const int64_t savedVolumePosition = FVolumePosition;
  const int64_t savedPosition = FPosition;
  int64_t total = 0;
  // Forgets the current volume so that the walk requests volume 0 afresh.
  FVolumeIndex = -1;
  try {
    // Up to the first empty volume: a provider that makes volumes on demand hands out one
    // empty volume past the last written one.
    while (SelectVolume(FVolumeIndex + 1)) {
      const int64_t size = FVolume->GetSize();
      total += size;
      if (size == 0) break;
    }
  } catch (...) {
    RestoreVolume(savedIndex, savedVolumePosition, savedPosition);
    throw;
  }
  RestoreVolume(savedIndex, savedVolumePosition, savedPosition);
  return total;
}

void TVazSplitStream::SetSize(int64_t NewSize) {
  const int32_t savedIndex = FVolumeIndex;
  const int64_t savedVolumePosition = FVolumePosition;
  const int64_t savedPosition = FPosition;
  int64_t remaining = NewSize;
  try {
    for (int32_t i = 0; SelectVolume(i); ++i) {
      // A size of 250 over volumes limited to 100 is dealt out as 100, 100 and 50.
      const int64_t part = VolumeLimited() && FVolumeMaxSize < remaining ? FVolumeMaxSize : remaining;
      FVolume->SetSize(part);
      remaining -= part;
      if (remaining == 0) break;
    }
  } catch (...) {
    RestoreVolume(savedIndex, savedVolumePosition, savedPosition);
    throw;
  }
  RestoreVolume(savedIndex, savedVolumePosition, savedPosition);
}

TStream* TVazDynamicSplitStream::RequestVolume(int32_t Index) {
  // Without a callback there is no volume at all, which callers see as the end of the row.
  return FOnVolume ? FOnVolume(Index) : nullptr;
}

int64_t TVazDynamicSplitStream::RequestVolumeMaxSize(int32_t Index) {
  return FOnVolumeMaxSize ? FOnVolumeMaxSize(Index) : 0;
}

}  // namespace vaz
