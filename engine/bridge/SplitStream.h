#pragma once
// One seekable stream laid over a row of volume streams, each with its own size limit. The
// volumes are asked for on demand, so a writer can make them as it goes and a reader stops at
// the first one that does not exist.
#include <vazarchive/platform/Stream.h>

#include <cstdint>
#include <functional>

namespace vaz {

class TVazSplitStream : public TVazStream {
 public:
  explicit TVazSplitStream(bool ForcePosition);

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t NewSize) override;

  bool ForcePosition() const { return FForcePosition; }
  void SetForcePosition(bool Value) { FForcePosition = Value; }

 protected:
  // The stream of volume Index, or nullptr when there is no such volume. Never owned here.
  virtual TStream* RequestVolume(int32_t Index) = 0;
  // 0 means no limit.
  virtual int64_t RequestVolumeMaxSize(int32_t Index) = 0;

 private:
  bool SelectVolume(int32_t Index);
  // A negative limit is taken as no limit, like 0.
  bool VolumeLimited() const { return FVolumeMaxSize > 0; }
  void RestoreVolume(int32_t Index, int64_t VolumePosition, int64_t Position);

  TStream* FVolume = nullptr;
  int32_t FVolumeIndex = -1;
  int64_t FVolumeMaxSize = 0;
  int64_t FPosition = 0;
  int64_t FVolumePosition = 0;
  bool FForcePosition = false;
};

using TVazVolumeEvent = std::function<TStream*(int32_t Index)>;
using TVazVolumeMaxSizeEvent = std::function<int64_t(int32_t Index)>;

// Volumes come from two handlers; without them there are no volumes and no limits.
class TVazDynamicSplitStream : public TVazSplitStream {
 public:
  using TVazSplitStream::TVazSplitStream;

  const TVazVolumeEvent& OnVolume() const { return FOnVolume; }
  void SetOnVolume(TVazVolumeEvent Value) { FOnVolume = std::move(Value); }
  const TVazVolumeMaxSizeEvent& OnVolumeMaxSize() const { return FOnVolumeMaxSize; }
  void SetOnVolumeMaxSize(TVazVolumeMaxSizeEvent Value) { FOnVolumeMaxSize = std::move(Value); }

 protected:
  TStream* RequestVolume(int32_t Index) override;
  int64_t RequestVolumeMaxSize(int32_t Index) override;

 private:
  TVazVolumeEvent FOnVolume;
  TVazVolumeMaxSizeEvent FOnVolumeMaxSize;
};

}  // namespace vaz
