#pragma once
// An update archive that never writes over the archive it reads: the new archive goes into
// temporary volumes beside the old ones, which replace the old ones only after the writing
// succeeded (Compress here, which the bridge calls last). Where the system makes files without
// a name (Linux), a temporary volume the archive creates itself has none while it is written,
// so that nothing of it is left if the process dies; Compress gives it its temporary name just
// before the replacement.
#include <cstdint>
#include <memory>
#include <string>

#include <vazarchive/Export.h>
#include <vazarchive/model/UpdateArchive.h>

namespace vaz {

// The update archive every format class derives from: the old archive stays whole until the new
// one is complete.
class VAZ_API TVazOutOfPlaceUpdateArchive : public TVazUpdateArchive {
  VAZ_ARCHIVE_CLASS(TVazOutOfPlaceUpdateArchive)

  void InitializeDefaults() override;
  // Replaces every volume by its temporary copy when ReplaceVolumes, as one change: the
  // temporary volumes are flushed to disk first, the old volumes keep a second name until the
  // new ones are in and their folder is flushed, and any failure puts the old volumes back
  // and removes the temporary ones. Raises "At least one compression volume could not be
  // replaced after an archive out-of-place update" (with the system's reason when there is
  // one) when a volume cannot be replaced. Volumes a handler of OnReplace replaced are the
  // handler's and are not undone.
  void Compress() override;

  TVazStreamAccess TmpVolumeAccess() const { return ClassInfo().TmpVolumeAccess; }
  // OpenAccessStream with TmpVolumeAccess, except that the accesses that create a file create
  // a new one only (EFCreateError when the name is taken): an existing file is never written
  // as a temporary volume, nor deleted as one afterwards.
  std::unique_ptr<TStream> OpenTmpVolumeStream(const std::string& FileName);
  // The temporary stream of volume Index, named and opened on demand; nullptr for none. A
  // temporary name the archive chose that another process takes meanwhile is passed over for
  // the next free one. A volume written without a name has an empty TmpFileName until Compress.
  TStream* ProvideTmpVolumeStream(int32_t Index);

  bool ReplaceVolumes() const { return FReplaceVolumes; }
  void SetReplaceVolumes(bool Value) { FReplaceVolumes = Value; }
  int32_t TmpVolumeIndex() const { return FTmpVolumeIndex; }
  const TVazCompressionReplaceEvent& OnReplace() const { return FOnReplace; }
  void SetOnReplace(TVazCompressionReplaceEvent Value) { FOnReplace = std::move(Value); }
  const TVazCompressionVolumeEvent& OnTmpVolume() const { return FOnTmpVolume; }
  void SetOnTmpVolume(TVazCompressionVolumeEvent Value) { FOnTmpVolume = std::move(Value); }

 protected:
  // Frees the temporary streams the volumes own (others are only forgotten), deletes the
  // temporary files and forgets their names.
  void DiscardTmpVolumes();

  bool FReplaceVolumes = true;
  int32_t FTmpVolumeIndex = -1;
  TVazCompressionReplaceEvent FOnReplace;
  TVazCompressionVolumeEvent FOnTmpVolume;

 private:
  // Flushes every temporary stream; on failure discards the temporary volumes and raises.
  void FlushTmpVolumes();
  // Gives each temporary volume written without a name its temporary name (it is complete and,
  // where it replaces an old one, flushed); on failure discards the temporary volumes and raises.
  void NameTmpVolumes();
  // A temporary volume stream created under FileName, or under the next free temporary name
  // of Base when FileName is taken and Base is not empty.
  std::unique_ptr<TStream> CreateTmpVolumeStream(std::string& FileName, const std::string& Base);
  // OnReplace for Volume, its streams lent to the handler and taken back as it leaves them;
  // true when the handler replaced the volume itself.
  bool RaiseReplace(TVazCompressionVolume& Volume);
};

// A name for the temporary copy of Name that no file holds yet: Name with ".tmp" added, or
// Name followed by 1, 2, ... and ".tmp".
VAZ_API std::string FreshTmpFileName(const std::string& Name);
// A new file under the first fresh temporary name of Name, which TmpName receives; the name
// looked for may be taken meanwhile by another process, and the next one is tried.
// EFCreateError when no file can be created.
VAZ_API std::unique_ptr<TStream> CreateFreshTmpFile(const std::string& Name, std::string& TmpName);
// Gives the new temporary file TmpName, open in Stream, the permission bits Mode of the file it
// is to replace, so that it is no more open to others than that one. When they cannot be set,
// the file is closed and removed, and EOSError names it and the cause.
VAZ_API void SetTmpFileMode(std::unique_ptr<TStream>& Stream, const std::string& TmpName, uint32_t Mode);

}  // namespace vaz
