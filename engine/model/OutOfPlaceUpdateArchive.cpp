#include "engine/model/OutOfPlaceUpdateArchive.h"

#include <utility>

#include "engine/model/Errors.h"
#include "engine/model/ItemPathOps.h"
#include "platform/CaseFold.h"
#include "platform/FileUtils.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazOutOfPlaceUpdateArchive, TVazUpdateArchive,
                         [](TVazArchiveClassInfo& c) { c.TmpVolumeAccess = saWriteOnly; })

namespace {

constexpr char kTmpExt[] = ".tmp";

std::string WithTmpExt(std::string name) {
  if (SameText(ExtractFileExt(name), kTmpExt)) return name;
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name + kTmpExt;
}

// Anything of that name, a dangling link included, since opening would follow it.
bool NameTaken(const std::string& name) {
  return FileExists(name) || DirectoryExists(name) || IsSymbolicLink(name);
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

void TVazOutOfPlaceUpdateArchive::InitializeDefaults() {
  TVazUpdateArchive::InitializeDefaults();
  FReplaceVolumes = true;
  FTmpVolumeIndex = -1;
}

std::unique_ptr<TStream> TVazOutOfPlaceUpdateArchive::OpenTmpVolumeStream(const std::string& FileName) {
  return OpenAccessStream(FileName, TmpVolumeAccess());
}

TStream* TVazOutOfPlaceUpdateArchive::ProvideTmpVolumeStream(int32_t Index) {
  std::string tmpName = FVolumeFileNameMask.Empty() ? std::string() : FreshTmpFileName(VolumeMaskName(Index));
  return ProvideSideStream(Index, FTmpVolumeIndex, TVazVolumeSide::Tmp, FOnTmpVolume, std::move(tmpName),
                           TmpVolumeAccess(), [](const TVazCompressionVolume& v) {
                             return v.FTmpFileName.empty() && !v.FFileName.empty() ? FreshTmpFileName(v.FFileName)
                                                                                   : v.FTmpFileName;
                           });
}

bool TVazOutOfPlaceUpdateArchive::ReplaceVolume(TVazCompressionVolume& Volume) {
  const std::string src = Volume.FTmpFileName;
  const std::string dest = Volume.FFileName;
  TStream* srcStream = Volume.FTmpStream;
  TStream* destStream = Volume.FStream;
  bool ownsSrc = Volume.FOwnsTmpStream;
  bool ownsDest = Volume.FOwnsStream;
  bool done = false;
  if (FOnReplace) done = FOnReplace(this, src, dest, srcStream, destStream, ownsSrc, ownsDest);
  if (!done && !src.empty() && !dest.empty() && (ownsSrc || !srcStream) && (ownsDest || !destStream)) {
    // Both files are closed before the move.
    if (ownsSrc) delete std::exchange(srcStream, nullptr);
    if (ownsDest) delete std::exchange(destStream, nullptr);
    done = MoveFileReplace(src, dest);
  } else if (!done && src.empty() && dest.empty() && srcStream && destStream) {
    destStream->SetPosition(0);
    destStream->SetSize(destStream->CopyFrom(*srcStream, 0));
    done = true;
  }
  Volume.FTmpFileName = src;
  Volume.FFileName = dest;
  Volume.FTmpStream = srcStream;
  Volume.FStream = destStream;
  Volume.FOwnsTmpStream = ownsSrc;
  Volume.FOwnsStream = ownsDest;
  return done;
}

void TVazOutOfPlaceUpdateArchive::Compress() {
  TVazUpdateArchive::Compress();
  if (!FReplaceVolumes) return;
  bool allDone = true;
  for (auto& volume : FVolumes) allDone = ReplaceVolume(*volume) && allDone;
  if (!allDone)
    throw EVazCompressionError(
        "At least one compression volume could not be replaced after an archive out-of-place update");
}

}  // namespace vaz
