#include <vazarchive/model/OutOfPlaceUpdateArchive.h>

#include <cerrno>
#include <utility>
#include <vector>

#include <vazarchive/model/Errors.h>
#include "FileAttributes.h"
#include "FileModes.h"
#include "ItemPathOps.h"
#include <vazarchive/platform/CaseFold.h>
#include <vazarchive/platform/Errors.h>
#include "FileUtils.h"
#include "PathNames.h"
#include "UnnamedVolumes.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazOutOfPlaceUpdateArchive, TVazUpdateArchive,
                         [](TVazArchiveClassInfo& c) { c.TmpVolumeAccess = saWriteOnly; })

namespace {

constexpr char kTmpExt[] = ".tmp";
constexpr char kReplaceFailed[] =
    "At least one compression volume could not be replaced after an archive out-of-place update";

std::string WithTmpExt(std::string Name) {
  if (SameText(ExtractFileExt(Name), kTmpExt)) return Name;
  if (!Name.empty() && Name.back() == '.') Name.pop_back();
  return Name + kTmpExt;
}

// Anything of that name, a dangling link included, since opening would follow it.
bool NameTaken(const std::string& Name) {
  return FileExists(Name) || DirectoryExists(Name) || IsSymbolicLink(Name);
}

bool CreatingAccess(TVazStreamAccess Access) {
  return Access == saCreate || Access == saWriteOnly || Access == saReadWrite;
}

}  // namespace

std::string FreshTmpFileName(const std::string& Name) {
  std::string candidate = WithTmpExt(Name);
  if (!NameTaken(candidate)) return candidate;
  const std::string stem = SameText(candidate, Name) ? ChangeFileExt(Name, "") : Name;
  for (int k = 1;; ++k) {
    candidate = WithTmpExt(stem + std::to_string(k));
    if (!NameTaken(candidate)) return candidate;
  }
}

std::unique_ptr<TStream> CreateFreshTmpFile(const std::string& Name, std::string& TmpName) {
  for (;;) {
    TmpName = FreshTmpFileName(Name);
    if (std::unique_ptr<TStream> stream = TFileStream::CreateNew(TmpName)) return stream;
  }
}

void SetTmpFileMode(std::unique_ptr<TStream>& Stream, const std::string& TmpName, uint32_t Mode) {
  if (SetFileMode(TmpName, Mode)) return;
  const int error = errno;
  Stream.reset();
  // The failure to report is the one above; a file that cannot be removed either stays.
  (void)DeleteFile(TmpName);
  throw EOSError(error, "Cannot set the permissions of " + TmpName + ": " + SysErrorMessage(error));
}

void TVazOutOfPlaceUpdateArchive::InitializeDefaults() {
  TVazUpdateArchive::InitializeDefaults();
  FReplaceVolumes = true;
  FTmpVolumeIndex = -1;
}

std::unique_ptr<TStream> TVazOutOfPlaceUpdateArchive::OpenTmpVolumeStream(const std::string& FileName) {
  if (!CreatingAccess(TmpVolumeAccess()) || FileName.empty()) return OpenAccessStream(FileName, TmpVolumeAccess());
  std::unique_ptr<TStream> stream = TFileStream::CreateNew(FileName);
  if (!stream) throw EFCreateError(FCreateErrorMessage(FileName, EEXIST));
  return stream;
}

std::unique_ptr<TStream> TVazOutOfPlaceUpdateArchive::CreateTmpVolumeStream(std::string& FileName,
                                                                              const std::string& Base) {
  if (Base.empty() || !CreatingAccess(TmpVolumeAccess())) return OpenTmpVolumeStream(FileName);
  // The new archive is no more open to others than the one it replaces.
  TFileAttributeData st;
  const bool kept = QueryFileAttributes(Base, st) && S_ISREG(st.PosixAttrib);
  const uint32_t mode = st.PosixAttrib & 0777;
  // Without a name until it is complete (Compress names it), where it can be.
  if (std::unique_ptr<TStream> unnamed = CreateUnnamedVolume(Base, kept ? &mode : nullptr)) {
    FileName.clear();
    return unnamed;
  }
  // The free name was only looked for; another process may have taken it since.
  std::unique_ptr<TStream> stream = TFileStream::CreateNew(FileName);
  if (!stream) stream = CreateFreshTmpFile(Base, FileName);
  if (kept) SetTmpFileMode(stream, FileName, mode);
  return stream;
}

TStream* TVazOutOfPlaceUpdateArchive::ProvideTmpVolumeStream(int32_t Index) {
  // The name the temporary volume is made from, and the temporary name chosen from it; a name
  // the caller or the handler gave is taken as it is.
  std::string base = FVolumeFileNameMask.Empty() ? std::string() : VolumeMaskName(Index);
  std::string chosen = base.empty() ? std::string() : FreshTmpFileName(base);
  return ProvideSideStream(
      Index, FTmpVolumeIndex, TVazVolumeSide::Tmp, FOnTmpVolume, chosen,
      [&](std::string& FileName) { return CreateTmpVolumeStream(FileName, FileName == chosen ? base : std::string()); },
      [&](const TVazCompressionVolume& v) {
        // A copy that has no name yet keeps none until Compress gives it one.
        if (IsUnnamedVolume(v.FTmpStream.Get())) {
          base.clear();
          chosen.clear();
          return std::string();
        }
        if (v.FTmpFileName.empty() && !v.FFileName.empty()) {
          base = v.FFileName;
          return chosen = FreshTmpFileName(base);
        }
        base.clear();
        chosen.clear();
        return v.FTmpFileName;
      });
}

void TVazOutOfPlaceUpdateArchive::DiscardTmpVolumes() {
  for (const auto& volume : FVolumes) {
    // A stream the caller supplied is only forgotten.
    volume->FTmpStream.Reset();
    // Clean-up after a failure, whose error is the one to report: a temporary volume that
    // cannot be removed is left where it is.
    if (!volume->FTmpFileName.empty()) (void)DeleteFile(volume->FTmpFileName);
    volume->FTmpFileName.clear();
  }
}

void TVazOutOfPlaceUpdateArchive::FlushTmpVolumes() {
  // A new archive replaces nothing that could be lost (see CommitVolumeFiles).
  if (!ReplacesOldVolumes()) return;
  for (const auto& volume : FVolumes) {
    if (!volume->FTmpStream) continue;
    // The old archive may go only once the new one is on the disk, whatever happens then.
    try {
      volume->FTmpStream.Get()->Flush();
    } catch (const Exception& e) {
      DiscardTmpVolumes();
      throw EVazCompressionError(std::string(kReplaceFailed) + ". " + e.Message());
    } catch (...) {
      DiscardTmpVolumes();
      throw;
    }
  }
}

void TVazOutOfPlaceUpdateArchive::NameTmpVolumes() {
  for (const auto& volume : FVolumes) {
    if (!IsUnnamedVolume(volume->FTmpStream.Get())) continue;
    volume->FTmpFileName = NameUnnamedVolume(*volume->FTmpStream.Get(), volume->FFileName);
    if (volume->FTmpFileName.empty()) {
      const std::string reason = UnnamedVolumeFailure(volume->FFileName, errno);
      DiscardTmpVolumes();
      throw EVazCompressionError(std::string(kReplaceFailed) + ". " + reason);
    }
  }
}

bool TVazOutOfPlaceUpdateArchive::RaiseReplace(TVazCompressionVolume& Volume) {
  TStream* src = Volume.FTmpStream.Get();
  TStream* dest = Volume.FStream.Get();
  bool ownsSrc = Volume.FTmpStream.Owned();
  bool ownsDest = Volume.FStream.Owned();
  const bool done = FOnReplace(this, Volume.FTmpFileName, Volume.FFileName, src, dest, ownsSrc, ownsDest);
  Volume.FTmpStream.Accept(src, ownsSrc);
  Volume.FStream.Accept(dest, ownsDest);
  return done;
}

void TVazOutOfPlaceUpdateArchive::Compress() {
  TVazUpdateArchive::Compress();
  if (!FReplaceVolumes) return;
  FlushTmpVolumes();
  NameTmpVolumes();
  // Old volumes past the last new one belong to the old archive only; a reader of numbered
  // volumes would take them for a continuation of the new one.
  size_t newVolumes = 0;
  for (size_t i = 0; i < FVolumes.size(); ++i)
    if (!FVolumes[i]->FTmpFileName.empty() || FVolumes[i]->FTmpStream) newVolumes = i + 1;
  std::vector<TVolumeReplacement> moves;
  std::vector<TVazCompressionVolume*> copies;
  bool allDone = true;
  for (size_t i = 0; i < FVolumes.size(); ++i) {
    TVazCompressionVolume& volume = *FVolumes[i];
    if (FOnReplace && RaiseReplace(volume)) continue;
    const std::string& src = volume.FTmpFileName;
    const std::string& dest = volume.FFileName;
    const bool srcClosable = volume.FTmpStream.Owned() || !volume.FTmpStream;
    const bool destClosable = volume.FStream.Owned() || !volume.FStream;
    if (!src.empty() && !dest.empty() && srcClosable && destClosable) {
      moves.push_back({&volume, src, dest});
    } else if (src.empty() && dest.empty() && volume.FTmpStream && volume.FStream) {
      copies.push_back(&volume);
    } else if (newVolumes > 0 && i >= newVolumes && src.empty() && !volume.FTmpStream && !dest.empty() &&
               destClosable) {
      moves.push_back({&volume, std::string(), dest});
    } else {
      allDone = false;
    }
  }
  // One volume that cannot be replaced fails them all: a mix of old and new volumes is no
  // archive.
  if (!allDone) {
    DiscardTmpVolumes();
    throw EVazCompressionError(kReplaceFailed);
  }
  // Both files are closed before the move.
  for (const TVolumeReplacement& move : moves) {
    move.Volume->FTmpStream.Reset();
    move.Volume->FStream.Reset();
  }
  const std::string reason = ReplaceVolumeFiles(moves);
  if (!reason.empty()) {
    DiscardTmpVolumes();
    throw EVazCompressionError(std::string(kReplaceFailed) + ". " + reason);
  }
  for (TVazCompressionVolume* volume : copies) {
    TStream& dest = *volume->FStream.Get();
    dest.SetPosition(0);
    dest.SetSize(dest.CopyFrom(*volume->FTmpStream.Get(), 0));
    dest.Flush();
  }
}

}  // namespace vaz
