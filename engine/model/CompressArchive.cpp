#include <vazarchive/model/CompressArchive.h>

#include "DirWalk.h"

#include <cerrno>
#include <set>
#include <utility>

#include <vazarchive/model/Errors.h>
#include <vazarchive/model/OutOfPlaceUpdateArchive.h>
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/CaseFold.h>
#include "FileAttributes.h"
#include <vazarchive/platform/FileTime.h>
#include "FileUtils.h"
#include "PathNames.h"
#include "UnnamedVolumes.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazCompressArchive, TVazCompressionArchive, [](TVazArchiveClassInfo& c) {
  c.Kind = akCompress;
  c.VolumeAccess = saWriteOnly;
  c.ItemAccess = saReadOnly;
})

namespace {

// What AddNamedFile answers for a file left out because it cannot be read.
constexpr int32_t kUnreadableFile = -2;
// The owner's read bit of a POSIX mode.
constexpr uint32_t kOwnerRead = 0400;

// An old volume to keep until the new ones are in: a file or a link, not a folder (which no
// file can replace, so the move fails and says so).
bool OldVolumeThere(const std::string& Name) {
  TFileAttributeData data;
  return QueryFileAttributes(Name, data, false) && !(data.Attributes & faDirectory);
}

// File systems without second names for a file.
bool NoHardLinks(int Code) { return Code == EPERM || Code == EOPNOTSUPP || Code == ENOSYS || Code == EMLINK; }

std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

std::string StepFailure(TVazVolumeFileStep Step, const std::string& From, const std::string& To, int Code) {
  std::string what;
  switch (Step) {
    case TVazVolumeFileStep::vsKeepOld:
      what = "Cannot keep the old volume " + Quoted(From) + " as " + Quoted(To);
      break;
    case TVazVolumeFileStep::vsMoveOldAside:
      what = "Cannot move the old volume " + Quoted(From) + " aside to " + Quoted(To);
      break;
    case TVazVolumeFileStep::vsMoveIn:
    case TVazVolumeFileStep::vsRestore: what = "Cannot move " + Quoted(From) + " to " + Quoted(To); break;
    case TVazVolumeFileStep::vsRemoveSurplus: what = "Cannot remove the old volume " + Quoted(From); break;
    case TVazVolumeFileStep::vsFlushDirectory: what = "Cannot flush folder " + Quoted(From) + " to disk"; break;
    case TVazVolumeFileStep::vsRemove: what = "Cannot remove " + Quoted(From); break;
  }
  return what + ". " + SysErrorMessage(Code);
}

// A volume written beside its real file, under its temporary name or as yet under none.
bool WrittenBeside(const TVazCompressionVolume& volume) {
  return !volume.FTmpFileName.empty() || IsUnnamedVolume(volume.FStream.Get());
}

}  // namespace

std::string DuplicateNameMessage(const std::string& PackedName) {
  return "The file " + PackedName + " already exists in the archive";
}

void TVazCompressArchive::RaiseDuplicate(const std::string& PackedName) {
  throw EVazCompressionError(DuplicateNameMessage(PackedName));
}

void TVazCompressArchive::GuardNotCompressing() const {
  if (FCompressing.load()) throw EVazCompressionError("Operation is not supported while compressing");
}

void TVazCompressArchive::Compress() {}

void TVazCompressArchive::WriteVolume(const std::function<void(TStream& Volume)>& Write) {
  GuardNotCompressing();
  FCompressing = true;
  try {
    TStream* volume = ProvideVolumeStream(0);
    if (!volume) throw EVazCompressionError("Sevenzip: Stream object is not assigned");
    Write(*volume);
    // A file written in place keeps no tail of what it held before.
    volume->SetSize(volume->Position());
    CommitVolumeFiles();
  } catch (...) {
    DiscardVolumeFiles();
    FCompressing = false;
    throw;
  }
  FCompressing = false;
}

void TVazCompressArchive::CommitVolumeFiles() {
  std::vector<TVolumeReplacement> moves;
  try {
    // Only a file being replaced needs the new one on the disk before the move. A new archive
    // cut short by a crash is lost either way, as anything written just before it would be;
    // written beside and moved in, it is never seen half done.
    if (ReplacesOldVolumes())
      for (const auto& volume : FVolumes)
        if (WrittenBeside(*volume) && volume->FStream) volume->FStream.Get()->Flush();
  } catch (...) {
    DiscardVolumeFiles();
    throw;
  }
  // A volume written without a name gets its temporary name only now, complete.
  for (const auto& volume : FVolumes) {
    if (!volume->FTmpFileName.empty() || !IsUnnamedVolume(volume->FStream.Get())) continue;
    volume->FTmpFileName = NameUnnamedVolume(*volume->FStream.Get(), volume->FFileName);
    if (volume->FTmpFileName.empty()) {
      const std::string reason = UnnamedVolumeFailure(volume->FFileName, errno);
      DiscardVolumeFiles();
      throw EVazCompressionError("The new archive could not be moved into place. " + reason);
    }
  }
  for (const auto& volume : FVolumes) {
    if (volume->FTmpFileName.empty()) continue;
    volume->FStream.Reset();  // closed before the move
    moves.push_back({volume.get(), volume->FTmpFileName, volume->FFileName});
  }
  const std::string reason = ReplaceVolumeFiles(moves);
  if (!reason.empty()) {
    DiscardVolumeFiles();
    throw EVazCompressionError("The new archive could not be moved into place. " + reason);
  }
  for (const TVolumeReplacement& move : moves) move.Volume->FTmpFileName.clear();
  FVolumeIndex = -1;
}

bool TVazCompressArchive::ReplacesOldVolumes() const {
  for (const auto& volume : FVolumes)
    if (!volume->FFileName.empty() && OldVolumeThere(volume->FFileName)) return true;
  return false;
}

void TVazCompressArchive::DiscardVolumeFiles() {
  for (const auto& volume : FVolumes) {
    if (!WrittenBeside(*volume)) continue;
    // An unnamed file goes with its stream.
    volume->FStream.Reset();
    // Clean-up after a failure, whose error is the one to report: a volume that cannot be
    // removed is left where it is.
    if (!volume->FTmpFileName.empty()) (void)DeleteFile(volume->FTmpFileName);
    volume->FTmpFileName.clear();
  }
  FVolumeIndex = -1;
}

bool TVazCompressArchive::VolumeFileStep(TVazVolumeFileStep Step, const std::string& From, const std::string& To) {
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

std::string TVazCompressArchive::ReplaceVolumeFiles(std::vector<TVolumeReplacement>& Moves) {
  std::string reason;
  const auto step = [&](TVazVolumeFileStep Step, const std::string& From, const std::string& To) {
    if (VolumeFileStep(Step, From, To)) return true;
    reason = StepFailure(Step, From, To, errno);
    return false;
  };
  const auto fail = [&] {
    UndoVolumeFiles(Moves, reason);
    return reason;
  };
  // Every old volume keeps a second name first, so that until the end each can be put back.
  for (TVolumeReplacement& move : Moves) {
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
  for (TVolumeReplacement& move : Moves) {
    if (move.Src.empty()) continue;
    if (!step(TVazVolumeFileStep::vsMoveIn, move.Src, move.Dest)) return fail();
    move.Changed = move.MovedIn = true;
  }
  for (TVolumeReplacement& move : Moves) {
    if (!move.Src.empty() || move.Kept.empty() || move.Changed) continue;
    if (!step(TVazVolumeFileStep::vsRemoveSurplus, move.Dest, std::string())) return fail();
    move.Changed = true;
  }
  // The folders' entries need to last only where an old volume made way: a crash in between
  // could otherwise leave neither the old archive nor the new one.
  std::set<std::string> folders;
  for (const TVolumeReplacement& move : Moves)
    if (!move.Kept.empty()) folders.insert(ExtractFileDir(move.Dest));
  for (const std::string& folder : folders)
    if (!step(TVazVolumeFileStep::vsFlushDirectory, folder, std::string())) return fail();
  // Done: the old volumes' second names go. One that stays is a spare copy of the old volume,
  // not part of any archive.
  for (TVolumeReplacement& move : Moves)
    if (!move.Kept.empty()) VolumeFileStep(TVazVolumeFileStep::vsRemove, move.Kept, std::string());
  return std::string();
}

void TVazCompressArchive::UndoVolumeFiles(std::vector<TVolumeReplacement>& Moves, std::string& Reason) {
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
    if (move->MovedIn) move->Volume->FTmpFileName.clear();
  }
  for (const std::string& folder : folders) VolumeFileStep(TVazVolumeFileStep::vsFlushDirectory, folder, std::string());
}

namespace {

// The formats whose handlers store a symbolic link as one; and those that also store a second
// name of a file as a link to the first.
bool FormatHoldsLinks(const TVazArchiveClassInfo& Class) {
  for (const char* name : {"tar", "zip", "7z", "wim"})
    if (SameText(Class.ShortName, name)) return true;
  return false;
}

bool FormatHoldsHardLinks(const TVazArchiveClassInfo& Class) { return SameText(Class.ShortName, "tar"); }

}  // namespace

void TVazCompressArchive::SetFollowLinks(bool Value) {
  GuardNotCompressing();
  FFollowLinks = Value;
}

bool TVazCompressArchive::StoresLinks() const { return !FFollowLinks && FormatHoldsLinks(ClassInfo()); }

const std::string& TVazCompressArchive::UserName(uint32_t Uid) {
  auto [it, fresh] = FUserNames.try_emplace(Uid);
  if (fresh) it->second = UserNameOf(Uid);
  return it->second;
}

const std::string& TVazCompressArchive::GroupName(uint32_t Gid) {
  auto [it, fresh] = FGroupNames.try_emplace(Gid);
  if (fresh) it->second = GroupNameOf(Gid);
  return it->second;
}

int32_t TVazCompressArchive::AddFile(const std::string& PackedName, const std::string& FileName) {
  return AddNamedFile(PackedName, FileName, false);
}

std::optional<int32_t> TVazCompressArchive::AddReadableFile(const std::string& PackedName,
                                                            const std::string& FileName) {
  const int32_t index = AddNamedFile(PackedName, FileName, true);
  if (index == kUnreadableFile) return std::nullopt;
  return index;
}

int32_t TVazCompressArchive::AddNamedFile(const std::string& PackedName, const std::string& FileName,
                                          bool OnlyReadable) {
  GuardNotCompressing();
  bool unreadable = false;
  std::unique_ptr<TVazCompressionItem> made = PrepareItem([&](TVazCompressionItem& item) {
    item.SetPackedName(PackedName);
    item.SetFileName(FileName);
    if (OnlyReadable) {
      if (!FCallerId) FCallerId = CallerUserId();
      const auto owner = item.OwnerIds();
      // The owner's read bit is what the system weighs for the owner; the file's first name
      // is only recorded for a file that goes in.
      const bool ownerMayRead = owner && owner->first == *FCallerId && (item.PosixAttrib() & kOwnerRead);
      unreadable = !ownerMayRead && !CanReadFile(FileName);
      if (unreadable) return;
    }
    const auto identity = item.FileIdentity();
    if (!identity || !FormatHoldsHardLinks(ClassInfo())) return;
    const auto [first, fresh] = FFirstNames.try_emplace(*identity, PackedName);
    if (!fresh) item.SetHardLink(first->second);
  });
  if (unreadable) return kUnreadableFile;
  return AppendItem(std::move(made));
}

int32_t TVazCompressArchive::AddFile(const std::string& PackedName, TStream* Stream, bool OwnsStream) {
  // Taken over first: a stream handed over is freed as promised also when it is refused.
  TVazStreamHolder pending(Stream, OwnsStream);
  GuardNotCompressing();
  // The item's size is read from the stream, so there must be one.
  if (!Stream) throw EArgumentException("No stream given for \"" + PackedName + "\"");
  std::unique_ptr<TVazCompressionItem> item = CreateItem();
  item->SetPackedName(PackedName);
  item->SetStream(std::move(pending));
  // A stream that goes one way has no size before it has been read: the item has none, and
  // the library reads it to its end.
  if (!Stream->Sequential()) item->SetFileSize(Stream->GetSize() - Stream->Position());
  const TFileTime now = NowFileTime();
  item->SetAttributes(0);
  item->SetCreationTime(now);
  item->SetLastAccessTime(now);
  item->SetLastWriteTime(now);
  item->SetHostOS(kVazHostOS);
  return AppendItem(std::move(item));
}

int32_t TVazCompressArchive::AddDirectory(const std::string& PackedName, const std::string& DirName,
                                          bool RecurseIntoDir, bool AddFilesInDir) {
  GuardNotCompressing();
  if (!DirName.empty()) {
    FBaseRelName = PackedName;
    FBaseDirName = ExcludeTrailingPathDelimiter(DirName);
    FAddFilesInDir = AddFilesInDir;
    if (RecurseIntoDir) {
      const int32_t count = ItemCount();
      // Links to directories are never entered, so a link loop cannot recurse.
      WalkDirectoryTree(DirName, [this](const std::string& directory) { AddFoundDirectory(directory); });
      return count;
    }
  }
  // A folder whose contents go to the archive's root has no item of its own: an item with no
  // name would stand for the root itself, which readers refuse or extract as a nameless folder.
  int32_t result = -1;
  if (DirName.empty() || !PackedName.empty())
    result = AppendItem(PrepareItem([&](TVazCompressionItem& item) {
      item.SetDirectory(true);
      item.SetPackedName(PackedName);
      item.SetFileName(DirName);
    }));
  if (!DirName.empty() && AddFilesInDir) AddFilesOfDirectory(DirName);
  return result;
}

void TVazCompressArchive::AddFilesOfDirectory(const std::string& DirName) {
  const bool listed = EnumerateFolder(DirName, [&](const TFindEntry& entry) {
    if (!(entry.Attributes & faDirectory)) AddFoundFile(DirName, entry);
  });
  // Its files would be missing from the archive without a word.
  if (!listed) RaiseLastOSError("Cannot read the folder " + DirName);
}

namespace {

// Names found below a directory are relative to the archive root: no leading '/', and a
// directory's name is given as the library returns it, without a trailing one.
std::string FoundPackedName(std::string Name) {
  while (!Name.empty() && Name.back() == '/') Name.pop_back();
  const size_t start = Name.find_first_not_of('/');
  return start == std::string::npos ? std::string() : Name.substr(start);
}

}  // namespace

void TVazCompressArchive::AddFoundDirectory(const std::string& Directory) {
  AddDirectory(FoundPackedName(RebasePath(Directory, FBaseDirName, FBaseRelName)), Directory, false,
               FAddFilesInDir);
}

void TVazCompressArchive::AddFoundFile(const std::string& Directory, const TFindEntry& FoundEntry) {
  const std::string path = IncludeTrailingPathDelimiter(Directory) + FoundEntry.Name;
  AppendItem(PrepareItem([&](TVazCompressionItem& item) {
    item.SetPackedName(FoundPackedName(RebasePath(path, FBaseDirName, FBaseRelName)));
    item.SetFileName(path);
  }));
}

void TVazCompressArchive::ForgetItem(const TVazCompressionItem& Item) {
  if (!FPackedNames) return;
  const auto entry = FPackedNames->find(Item.PackedName());
  if (entry != FPackedNames->end() && entry->second == &Item) FPackedNames->erase(entry);
}

void TVazCompressArchive::BuildPackedNameIndex() {
  FPackedNames.emplace();
  // From the last item to the first, so that a name held by several items refers to the one
  // with the highest index.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) FPackedNames->emplace((*it)->PackedName(), it->get());
}

int32_t TVazCompressArchive::AppendItem(std::unique_ptr<TVazCompressionItem> Item) {
  if (FDuplicateCheck == dcNone) return AppendToItemList(std::move(Item));
  if (!FPackedNames) BuildPackedNameIndex();
  const std::string name = Item->PackedName();
  TVazPackedNameIndex::iterator entry;
  if (FDuplicateCheck == dcAll) {
    bool inserted;
    std::tie(entry, inserted) = FPackedNames->emplace(name, Item.get());
    if (inserted) {
      try {
        return AppendToItemList(std::move(Item));
      } catch (...) {
        FPackedNames->erase(entry);
        throw;
      }
    }
  } else {
    entry = FPackedNames->find(name);
    if (entry == FPackedNames->end()) return AppendToItemList(std::move(Item));
  }
  switch (FDuplicateAction) {
    case daOverwrite: {
      const int32_t oldIndex = IndexOfItem(entry->second);
      // The replacing item goes to the end; the replaced one is freed.
      const int32_t newIndex = AppendToItemList(std::move(Item));
      if (FDuplicateCheck == dcAll)
        entry->second = FItems.back().get();
      else
        FPackedNames->erase(entry);
      if (oldIndex >= 0) {
        DeleteFromItemList(oldIndex);
        return newIndex - 1;
      }
      return newIndex;
    }
    case daError:
      RaiseDuplicate(name);
    case daSkip:
      break;
  }
  return -1;
}

}  // namespace vaz
