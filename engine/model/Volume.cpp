/*
 * Builds a volume that takes over the given streams and names by moving them, and later releases
 * both streams while its file names and size limit stay.
 */
#include <vazarchive/model/Volume.h>

#include <utility>

namespace vaz {

TVazCompressionVolume::TVazCompressionVolume(TVazStreamHolder Stream, TVazStreamHolder TmpStream, std::string FileName,
                                             std::string TmpFileName, int64_t VolumeMaxSize)
    : FFileName(std::move(FileName)),
      FTmpFileName(std::move(TmpFileName)),
      FStream(std::move(Stream)),
      FTmpStream(std::move(TmpStream)),
      FVolumeMaxSize(VolumeMaxSize) {}

void TVazCompressionVolume::ReleaseStreams() {
  FStream.Reset();
  FTmpStream.Reset();
}

}  // namespace vaz
