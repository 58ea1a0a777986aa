#include <vazarchive/model/ArchiveClass.h>

#include <vazarchive/model/CompressionArchive.h>

namespace vaz {

bool TVazArchiveClassInfo::InheritsFrom(const TVazArchiveClassInfo& Ancestor) const {
  for (const TVazArchiveClassInfo* c = this; c; c = c->Parent)
    if (c == &Ancestor) return true;
  return false;
}

std::unique_ptr<TVazCompressionArchive> TVazArchiveClassInfo::Create(TStream* Volume0, int64_t VolumeMaxSize,
                                                                     bool OwnVolume) const {
  // Taken over here: a stream given away is freed also when the archive cannot be made.
  return CreateOnStream(*this, TVazStreamHolder(Volume0, OwnVolume), VolumeMaxSize);
}

std::unique_ptr<TVazCompressionArchive> TVazArchiveClassInfo::Create(const std::string& VolumeFileName,
                                                                     int64_t VolumeMaxSize, bool VolumeMask) const {
  return CreateOnFile(*this, VolumeFileName, VolumeMaxSize, VolumeMask);
}

}  // namespace vaz
