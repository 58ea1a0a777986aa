#pragma once
// One part of an archive on disk or in a stream, and its temporary copy during an
// out-of-place update. The archive classes write the fields directly.
#include <cstdint>
#include <string>

#include <vazarchive/Export.h>
#include <vazarchive/model/StreamHolder.h>
#include <vazarchive/platform/Stream.h>

namespace vaz {

// One file (or stream) of an archive split into volumes; owned by its archive (Volumes).
class VAZ_API TVazCompressionVolume {
 public:
  TVazCompressionVolume(TVazStreamHolder Stream, TVazStreamHolder TmpStream, std::string FileName,
                        std::string TmpFileName, int64_t VolumeMaxSize);
  TVazCompressionVolume(const TVazCompressionVolume&) = delete;
  TVazCompressionVolume& operator=(const TVazCompressionVolume&) = delete;

  // Forgets both streams, freeing those the volume owns.
  void ReleaseStreams();

  const std::string& FileName() const { return FFileName; }
  const std::string& TmpFileName() const { return FTmpFileName; }
  TStream* Stream() const { return FStream.Get(); }
  TStream* TmpStream() const { return FTmpStream.Get(); }
  // Whether the volume frees its stream, or, while it has none, the one an event hands in.
  bool OwnsStream() const { return FStream ? FStream.Owned() : FOwnsNextStream; }
  bool OwnsTmpStream() const { return FTmpStream ? FTmpStream.Owned() : FOwnsNextTmpStream; }
  int64_t VolumeMaxSize() const { return FVolumeMaxSize; }

  std::string FFileName;
  std::string FTmpFileName;
  TVazStreamHolder FStream;
  TVazStreamHolder FTmpStream;
  // What a volume without a stream does with one handed in to it: free it (true), or leave it
  // to whoever handed it in.
  bool FOwnsNextStream = true;
  bool FOwnsNextTmpStream = true;
  int64_t FVolumeMaxSize;  // 0: no limit
};

}  // namespace vaz
