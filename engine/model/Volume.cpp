#include <vazarchive/model/Volume.h>

#include <utility>

namespace vaz {

TVazCompressionVolume::TVazCompressionVolume(TStream* AStream, TStream* ATmpStream, bool AOwnsStream,
                                             bool AOwnsTmpStream, std::string AFileName, std::string ATmpFileName,
                                             int64_t AVolumeMaxSize)
    : FFileName(std::move(AFileName)),
      FTmpFileName(std::move(ATmpFileName)),
      FStream(AStream),
      FTmpStream(ATmpStream),
      FOwnsStream(AOwnsStream),
      FOwnsTmpStream(AOwnsTmpStream),
      FVolumeMaxSize(AVolumeMaxSize) {}

TVazCompressionVolume::~TVazCompressionVolume() { ReleaseStreams(); }

void TVazCompressionVolume::ReleaseStreams() {
  TStream* stream = std::exchange(FStream, nullptr);
  if (FOwnsStream) delete stream;
  TStream* tmpStream = std::exchange(FTmpStream, nullptr);
  if (FOwnsTmpStream) delete tmpStream;
}

}  // namespace vaz
