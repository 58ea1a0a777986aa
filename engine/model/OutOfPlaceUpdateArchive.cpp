#include "engine/model/OutOfPlaceUpdateArchive.h"

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "engine/model/Errors.h"
#include "engine/model/ItemPathOps.h"
#include "platform/CaseFold.h"
#include "platform/Errors.h"
#include "platform/FileUtils.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazOutOfPlaceUpdateArchive, TVazUpdateArchive,
                         [](TVazArchiveClassInfo& c) { c.TmpVolumeAccess = saWriteOnly; })

namespace {

constexpr char kTmpExt[] = ".tmp";
constexpr char kReplaceFailed[] =
    "At least one compression volume could not be replaced after an archive out-of-place update";

std::string WithTmpExt(std::string name) {
  if (SameText(ExtractFileExt(name), kTmpExt)) return name;
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name + kTmpExt;
}

// Anything of that name, a dangling link included, since opening would follow it.
bool NameTaken(const std::string& name) {
  return FileExists(name) || DirectoryExists(name) || IsSymbolicLink(name);
}

bool CreatingAccess(TVazStreamAccess access) {
  return access == saCreate || access == saWriteOnly || access == saReadWrite;
}

// An old volume to keep until the new ones are in: a file or a link, not a folder (which no
// file can replace, so the move fails and says so).
bool OldVolumeThere(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// File systems without second names for a file.
bool NoHardLinks(int code) { return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EMLINK; }

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string StepFailure(TVazVolumeFileStep step, const std::string& from, const std::string& to, int code) {
  std::string what;
  switch (step) {
    case TVazVolumeFileStep::vsKeepOld: what = "Cannot keep the old volume " + Quoted(from) + " as " + Quoted(to); break;
    case TVazVolumeFileStep::vsMoveOldAside:
      what = "Cannot move the old volume " + Quoted(from) + " aside to " + Quoted(to);
      break;
    case TVazVolumeFileStep::vsMoveIn:
    case TVazVolumeFileStep::vsRestore: what = "Cannot move " + Quoted(from) + " to " + Quoted(to); break;
    case TVazVolumeFileStep::vsRemoveSurplus: what = "Cannot remove the old volume " + Quoted(from); break;
    case TVazVolumeFileStep::vsFlushDirectory: what = "Cannot flush folder " + Quoted(from) + " to disk"; break;
    case TVazVolumeFileStep::vsRemove: what = "Cannot remove " + Quoted(from); break;
  }
  return what + ". " + SysErrorMessage(code);
}

}  // namespace

// One volume of the replacement: a new volume moving in over Dest, or (Src empty) an old
// volume beyond the new archive's last one, which goes.
struct TVazOutOfPlaceUpdateArchive::TReplacement {
  TVazCompressionVolume* Volume;
  std::string Src;
  std::string Dest;
  // The old volume's second name until the end; empty when Dest held no old volume.
  std::string Kept = {};
  // The old volume was moved to Kept rather than given it as a second name.
  bool Aside = false;
  // Dest no longer holds the old volume.
  bool Changed = false;
};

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
  if (!CreatingAccess(TmpVolumeAccess()) || FileName.empty()) return OpenAccessStream(FileName, TmpVolumeAccess());
  std::unique_ptr<TStream> stream = TFileStream::CreateNew(FileName);
  if (!stream) throw EFCreateError(FCreateErrorMessage(FileName, EEXIST));
  return stream;
}

std::unique_ptr<TStream> TVazOutOfPlaceUpdateArchive::CreateTmpVolumeStream(std::string& FileName,
                                                                              const std::string& Base) {
  if (Base.empty() || !CreatingAccess(TmpVolumeAccess())) return OpenTmpVolumeStream(FileName);
  // The free name was only looked for; another process may have taken it since.
  for (;;) {
    if (std::unique_ptr<TStream> stream = TFileStream::CreateNew(FileName)) return stream;
    FileName = FreshTmpFileName(Base);
  }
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
    TStream* stream = std::exchange(volume->FTmpStream, nullptr);
    // A stream the caller supplied is only forgotten.
    if (volume->FOwnsTmpStream) delete stream;
    if (!volume->FTmpFileName.empty()) DeleteFile(volume->FTmpFileName);
    volume->FTmpFileName.clear();
  }
}

bool TVazOutOfPlaceUpdateArchive::VolumeFileStep(TVazVolumeFileStep Step, const std::string& From,
                                                 const std::string& To) {
  switch (Step) {
    case TVazVolumeFileStep::vsKeepOld: return LinkFile(From, To);
    case TVazVolumeFileStep::vsMoveOldAside: return RenameFile(From, To);
    case TVazVolumeFileStep::vsMoveIn:
    case TVazVolumeFileStep::vsRestore: return MoveFileReplace(From, To);
    case TVazVolumeFileStep::vsRemoveSurplus:
    case TVazVolumeFileStep::vsRemove: return DeleteFile(From);
    case TVazVolumeFileStep::vsFlushDirectory: return FlushDirectory(From);
  }
  return false;
}

void TVazOutOfPlaceUpdateArchive::FlushTmpVolumes() {
  for (const auto& volume : FVolumes) {
    if (!volume->FTmpStream) continue;
    // The old archive may go only once the new one is on the disk, whatever happens then.
    try {
      volume->FTmpStream->Flush();
    } catch (const Exception& e) {
      DiscardTmpVolumes();
      throw EVazCompressionError(std::string(kReplaceFailed) + ". " + e.Message());
    } catch (...) {
      DiscardTmpVolumes();
      throw;
    }
  }
}

std::string TVazOutOfPlaceUpdateArchive::ReplaceFiles(std::vector<TReplacement>& Moves) {
  std::string reason;
  const auto step = [&](TVazVolumeFileStep Step, const std::string& From, const std::string& To) {
    if (VolumeFileStep(Step, From, To)) return true;
    reason = StepFailure(Step, From, To, errno);
    return false;
  };
  const auto fail = [&] {
    Undo(Moves, reason);
    return reason;
  };
  // Every old volume keeps a second name first, so that until the end each can be put back.
  for (TReplacement& move : Moves) {
    if (!OldVolumeThere(move.Dest)) continue;
    for (;;) {
      std::string kept = FreshTmpFileName(move.Dest);
      if (VolumeFileStep(TVazVolumeFileStep::vsKeepOld, move.Dest, kept)) {
        move.Kept = std::move(kept);
        break;
      }
      const int code = errno;
      if (code == EEXIST) continue;
      if (!NoHardLinks(code)) {
        reason = StepFailure(TVazVolumeFileStep::vsKeepOld, move.Dest, kept, code);
        return fail();
      }
      // Without second names the old volume is moved aside; until the new one is in, its
      // name holds nothing.
      if (VolumeFileStep(TVazVolumeFileStep::vsMoveOldAside, move.Dest, kept)) {
        move.Kept = std::move(kept);
        move.Aside = move.Changed = true;
        break;
      }
      if (errno == EEXIST) continue;
      reason = StepFailure(TVazVolumeFileStep::vsMoveOldAside, move.Dest, kept, errno);
      return fail();
    }
  }
  for (TReplacement& move : Moves) {
    if (move.Src.empty()) continue;
    if (!step(TVazVolumeFileStep::vsMoveIn, move.Src, move.Dest)) return fail();
    move.Changed = true;
  }
  for (TReplacement& move : Moves) {
    if (!move.Src.empty() || move.Kept.empty() || move.Changed) continue;
    if (!step(TVazVolumeFileStep::vsRemoveSurplus, move.Dest, std::string())) return fail();
    move.Changed = true;
  }
  std::set<std::string> folders;
  for (const TReplacement& move : Moves) folders.insert(ExtractFileDir(move.Dest));
  for (const std::string& folder : folders)
    if (!step(TVazVolumeFileStep::vsFlushDirectory, folder, std::string())) return fail();
  // Done: the old volumes' second names go. One that stays is a spare copy of the old volume,
  // not part of any archive.
  for (TReplacement& move : Moves)
    if (!move.Kept.empty()) VolumeFileStep(TVazVolumeFileStep::vsRemove, move.Kept, std::string());
  return std::string();
}

void TVazOutOfPlaceUpdateArchive::Undo(std::vector<TReplacement>& Moves, std::string& Reason) {
  std::set<std::string> folders;
  for (auto move = Moves.rbegin(); move != Moves.rend(); ++move) {
    folders.insert(ExtractFileDir(move->Dest));
    if (move->Changed && move->Kept.empty()) {
      // A new volume where the old archive had none.
      VolumeFileStep(TVazVolumeFileStep::vsRemove, move->Dest, std::string());
    } else if (move->Changed || move->Aside) {
      if (!VolumeFileStep(TVazVolumeFileStep::vsRestore, move->Kept, move->Dest))
        Reason += "; the old volume " + Quoted(move->Dest) + " is kept as " + Quoted(move->Kept) + ". " +
                  SysErrorMessage(errno);
    } else if (!move->Kept.empty()) {
      VolumeFileStep(TVazVolumeFileStep::vsRemove, move->Kept, std::string());
    }
    // A temporary volume moved in has no file of its name any more.
    if (move->Changed && !move->Src.empty()) move->Volume->FTmpFileName.clear();
  }
  for (const std::string& folder : folders) VolumeFileStep(TVazVolumeFileStep::vsFlushDirectory, folder, std::string());
}

void TVazOutOfPlaceUpdateArchive::Compress() {
  TVazUpdateArchive::Compress();
  if (!FReplaceVolumes) return;
  FlushTmpVolumes();
  // Old volumes past the last new one belong to the old archive only; a reader of numbered
  // volumes would take them for a continuation of the new one.
  size_t newVolumes = 0;
  for (size_t i = 0; i < FVolumes.size(); ++i)
    if (!FVolumes[i]->FTmpFileName.empty() || FVolumes[i]->FTmpStream) newVolumes = i + 1;
  std::vector<TReplacement> moves;
  std::vector<TVazCompressionVolume*> copies;
  bool allDone = true;
  for (size_t i = 0; i < FVolumes.size(); ++i) {
    TVazCompressionVolume& volume = *FVolumes[i];
    bool done = false;
    if (FOnReplace)
      done = FOnReplace(this, volume.FTmpFileName, volume.FFileName, volume.FTmpStream, volume.FStream,
                        volume.FOwnsTmpStream, volume.FOwnsStream);
    if (done) continue;
    const std::string& src = volume.FTmpFileName;
    const std::string& dest = volume.FFileName;
    const bool srcClosable = volume.FOwnsTmpStream || !volume.FTmpStream;
    const bool destClosable = volume.FOwnsStream || !volume.FStream;
    if (!src.empty() && !dest.empty() && srcClosable && destClosable) {
      moves.push_back({&volume, src, dest});
    } else if (src.empty() && dest.empty() && volume.FTmpStream && volume.FStream) {
      copies.push_back(&volume);
    } else if (newVolumes > 0 && i >= newVolumes && src.empty() && !volume.FTmpStream && !dest.empty() && destClosable) {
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
  for (const TReplacement& move : moves) {
    if (move.Volume->FOwnsTmpStream) delete std::exchange(move.Volume->FTmpStream, nullptr);
    if (move.Volume->FOwnsStream) delete std::exchange(move.Volume->FStream, nullptr);
  }
  const std::string reason = ReplaceFiles(moves);
  if (!reason.empty()) {
    DiscardTmpVolumes();
    throw EVazCompressionError(std::string(kReplaceFailed) + ". " + reason);
  }
  for (TVazCompressionVolume* volume : copies) {
    volume->FStream->SetPosition(0);
    volume->FStream->SetSize(volume->FStream->CopyFrom(*volume->FTmpStream, 0));
    volume->FStream->Flush();
  }
}

}  // namespace vaz
