#pragma once
// An update archive that never writes over the archive it reads: the new archive goes into
// temporary volumes beside the old ones, which replace the old ones only after the writing
// succeeded (Compress here, which the bridge calls last).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/UpdateArchive.h"

namespace vaz {

class TVazOutOfPlaceUpdateArchive : public TVazUpdateArchive {
  VAZ_ARCHIVE_CLASS(TVazOutOfPlaceUpdateArchive)

  void InitializeDefaults() override;
  // Replaces every volume by its temporary copy when ReplaceVolumes; tries all, then raises
  // "At least one compression volume could not be replaced after an archive out-of-place
  // update" if any failed.
  void Compress() override;

  TVazStreamAccess TmpVolumeAccess() const { return ClassInfo().TmpVolumeAccess; }
  // OpenAccessStream with TmpVolumeAccess.
  std::unique_ptr<TStream> OpenTmpVolumeStream(const std::string& FileName);
  // The temporary stream of volume Index, named and opened on demand; nullptr for none.
  TStream* ProvideTmpVolumeStream(int32_t Index);

  bool ReplaceVolumes() const { return FReplaceVolumes; }
  void SetReplaceVolumes(bool Value) { FReplaceVolumes = Value; }
  int32_t TmpVolumeIndex() const { return FTmpVolumeIndex; }
  const TVazCompressionReplaceEvent& OnReplace() const { return FOnReplace; }
  void SetOnReplace(TVazCompressionReplaceEvent Value) { FOnReplace = std::move(Value); }
  const TVazCompressionVolumeEvent& OnTmpVolume() const { return FOnTmpVolume; }
  void SetOnTmpVolume(TVazCompressionVolumeEvent Value) { FOnTmpVolume = std::move(Value); }

 protected:
  bool ReplaceVolume(TVazCompressionVolume& Volume);

  bool FReplaceVolumes = true;
  int32_t FTmpVolumeIndex = -1;
  TVazCompressionReplaceEvent FOnReplace;
  TVazCompressionVolumeEvent FOnTmpVolume;
};

// A name for the temporary copy of Name that no file holds yet: Name with ".tmp" added, or
// Name followed by 1, 2, ... and ".tmp".
std::string FreshTmpFileName(const std::string& Name);

}  // namespace vaz
