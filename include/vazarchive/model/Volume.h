#pragma once
// One part of an archive on disk or in a stream, and its temporary copy during an
// out-of-place update. The archive classes write the fields directly.
#include <cstdint>
#include <string>

#include <vazarchive/Export.h>
#include <vazarchive/platform/Stream.h>

namespace vaz {

// One file (or stream) of an archive split into volumes; owned by its archive (Volumes).
class VAZ_API TVazCompressionVolume {
 public:
  TVazCompressionVolume(TStream* AStream, TStream* ATmpStream, bool AOwnsStream, bool AOwnsTmpStream,
                        std::string AFileName, std::string ATmpFileName, int64_t AVolumeMaxSize);
  ~TVazCompressionVolume();
  TVazCompressionVolume(const TVazCompressionVolume&) = delete;
  TVazCompressionVolume& operator=(const TVazCompressionVolume&) = delete;

  // Forgets both streams, freeing those the volume owns.
  void ReleaseStreams();

  const std::string& FileName() const { return FFileName; }
  const std::string& TmpFileName() const { return FTmpFileName; }
  TStream* Stream() const { return FStream; }
  TStream* TmpStream() const { return FTmpStream; }
  bool OwnsStream() const { return FOwnsStream; }
  bool OwnsTmpStream() const { return FOwnsTmpStream; }
  int64_t VolumeMaxSize() const { return FVolumeMaxSize; }

  std::string FFileName;
  std::string FTmpFileName;
  TStream* FStream;
  TStream* FTmpStream;
  bool FOwnsStream;
  bool FOwnsTmpStream;
  int64_t FVolumeMaxSize;  // 0: no limit
};

}  // namespace vaz
