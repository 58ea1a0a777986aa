/*
 * Holds the properties of one archive entry and the streams its data passes through. Setters
 * generally ask CheckWriteAccess first, change the field, then mark the property as modified and
 * valid, and later code consults those marks to tell a set value from a default. Naming a file
 * with SetFileName fills in size, times, attributes and owner from disk, while Stream opens the
 * data only when it is asked for. For extraction, TakePreparedStream stores the target stream,
 * ApplyFileTimes commits the result with its times or RemoveExtractedFile discards it, and
 * EndExtraction clears what is left. Long or seldom used texts live outside the item, in
 * FRareTexts or in storage shared through the archive.
 */
#include <vazarchive/model/CompressionItem.h>

#include "FileModes.h"

#include <cstring>
#include <utility>

#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/model/Errors.h>
#include "ExtractedFile.h"
#include "ItemPathOps.h"
#include <vazarchive/platform/CaseFold.h>
#include "FileAttributes.h"
#include "FileUtils.h"
#include "WildCard.h"

namespace vaz {

TVazCompressionItem::TVazCompressionItem(TVazCompressionArchive* Archive) : FArchive(Archive) {}

TVazCompressionItem::~TVazCompressionItem() {
  ReleaseStream();
}

bool TVazCompressionItem::PrepareExtraction(int32_t) { return false; }

void TVazCompressionItem::MarkProperty(TVazCompressionItemProperty Property) {
  FModifiedProperties.Include(Property);
  FValidProperties.Include(Property);
}

void TVazCompressionItem::UnmarkProperty(TVazCompressionItemProperty Property) {
  FModifiedProperties.Exclude(Property);
  FValidProperties.Exclude(Property);
}

// The block is a four-byte length followed by the characters, with no terminator; no block at all
// means empty text. The view points into the block, so it is valid only until the next Assign.
std::string_view TVazItemText::View() const {
  if (!FBlock) return {};
  uint32_t size;
  std::memcpy(&size, FBlock.get(), sizeof size);
  return {FBlock.get() + sizeof size, size};
}

// "a.txt" takes 9 bytes: 4 for the length and 5 for the characters. The new block is filled before
// the old one is let go, so Value may be a view of the present text, and a failed allocation
// leaves that text intact.
void TVazItemText::Assign(std::string_view Value) {
  if (Value.empty()) {
    FBlock.reset();
    return;
  }
  const auto size = static_cast<uint32_t>(Value.size());
  std::unique_ptr<char[]> block(new char[sizeof size + Value.size()]);
  std::memcpy(block.get(), &size, sizeof size);
  std::memcpy(block.get() + sizeof size, Value.data(), Value.size());
  FBlock = std::move(block);
}

// A null field stands for empty text. The static string gives the returned reference something
// that outlives the call.
const std::string& TVazCompressionItem::SharedText(const std::string* Field) {
  static const std::string empty;
  return Field ? *Field : empty;
}

// The field is only a pointer to the text. With an archive it points at what ShareItemText
// returns; without one the text is kept in the item's own FRareTexts, in the member that Own
// selects. An empty value becomes null but is still marked, so "set to empty" differs from "never
// set".
void TVazCompressionItem::SetSharedText(TVazCompressionItemProperty Property, const std::string*& Field, TRareText Own,
                                        std::string Value) {
  CheckWriteAccess(Property);
  if (Value.empty()) {
    Field = nullptr;
  } else if (FArchive) {
    Field = FArchive->ShareItemText(Value);
  } else {
    // Created once and then reused: other shared fields may already point into this object, and
    // replacing it would leave them dangling.
    if (!FRareTexts) FRareTexts = std::make_unique<TRareTexts>();
    std::string& own = (*FRareTexts).*Own;
    own = std::move(Value);
    Field = &own;
  }
  MarkProperty(Property);
}

const std::string& TVazCompressionItem::RareText(TRareText Text) const {
  static const std::string empty;
  return FRareTexts ? (*FRareTexts).*Text : empty;
}

// Storing an empty text in an item that has no FRareTexts allocates nothing, since RareText
// already reads that state as empty. The property is marked either way.
void TVazCompressionItem::SetRareText(TVazCompressionItemProperty Property, TRareText Text, std::string Value) {
  CheckWriteAccess(Property);
  if (!Value.empty() && !FRareTexts) FRareTexts = std::make_unique<TRareTexts>();
  if (FRareTexts) (*FRareTexts).*Text = std::move(Value);
  MarkProperty(Property);
}

// Frees the stream the item opened itself and a handed-in one it owns. A borrowed stream stays
// attached.
void TVazCompressionItem::ReleaseStream() {
  FFileStream.reset();
  if (FStream.Owned()) FStream.Reset();
}

void TVazCompressionItem::TakePreparedStream(TStream* Stream, bool Owns) {
  // The archive may hand back the very stream it was given. Going on would free it through
  // FFileStream and then store a pointer to the freed object.
  if (FFileStream && Stream == FFileStream.get()) return;
  FFileStream.reset();
  FStream.Accept(Stream, Owns);
  FOwnsHandedIn = Owns;
}

void TVazCompressionItem::DropExtractedFile() {
  if (!FExtracted) return;
  // FStream may refer to the stream inside the extracted file, so it is cleared before that file
  // is destroyed.
  if (FStream.Get() == FExtracted->DataStream()) FStream.Reset();
  FExtracted.reset();
}

// Finishes an extraction. Without an FExtracted object the times go to the file named by
// FFileName; otherwise Commit receives them. False means there was no target, the commit was
// refused, or an error occurred; the last two are recorded in the item.
bool TVazCompressionItem::ApplyFileTimes() {
  ReleaseStream();
  if (FFileName.empty() && !FExtracted) return false;
  auto valid = [this](TVazCompressionItemProperty p) { return FValidProperties.Contains(p); };
  const TFileTime* lastAccess = valid(ipLastAccessTime) ? &FLastAccessTime : nullptr;
  // The write time falls back to the creation time, then to the access time. With only the
  // creation time valid, the file gets that as its write time and lastAccess stays null.
  const TFileTime* lastWrite = valid(ipLastWriteTime)    ? &FLastWriteTime
                               : valid(ipCreationTime)   ? &FCreationTime
                               : valid(ipLastAccessTime) ? &FLastAccessTime
                                                         : nullptr;
  if (!FExtracted) return SetFileTimes(FFileName, lastAccess, lastWrite, true);
  // UTIME_OMIT tells the system to leave that one time as it is, so an unknown time is not written
  // as zero.
  const timespec times[2] = {lastAccess ? FileTimeToTimespec(*lastAccess) : timespec{0, UTIME_OMIT},
                             lastWrite ? FileTimeToTimespec(*lastWrite) : timespec{0, UTIME_OMIT}};
  TVazExtractionRefusal refusal = erNone;
  const int error = FExtracted->Commit(times, refusal);
  DropExtractedFile();
  // A refusal is looked at before the error code and leaves FOperationSuccess and FExtractionError
  // untouched.
  if (refusal != erNone) {
    FExtractionRefusal = refusal;
    return false;
  }
  if (error == 0) return true;
  FOperationSuccess = osWriteError;
  FExtractionError = error;
  return false;
}

// True only if a named file was deleted. Dropping an uncommitted extraction returns false, and the
// file under FFileName is then left alone.
bool TVazCompressionItem::RemoveExtractedFile() {
  if (FExtracted) {
    DropExtractedFile();
    return false;
  }
  if (FFileName.empty() || !FileExists(FFileName)) return false;
  return DeleteFile(FFileName);
}

void TVazCompressionItem::EndExtraction() {
  DropExtractedFile();
  // The name is cleared only while it still equals the target recorded in FEngineTarget; a
  // different name set since then stays. The comparison has to come before FEngineTarget is
  // emptied.
  if (!FEngineTarget.empty() && FFileName == FEngineTarget) FFileName.clear();
  FEngineTarget.clear();
}

uint32_t TVazCompressionItem::Attributes() const { return GetGuarded(ipAttributes, FAttributes); }
void TVazCompressionItem::SetAttributes(uint32_t Value) { SetGuarded(ipAttributes, FAttributes, Value); }
std::string TVazCompressionItem::Comment() const { return GetGuarded(ipComment, RareText(&TRareTexts::Comment)); }
void TVazCompressionItem::SetComment(std::string Value) { SetRareText(ipComment, &TRareTexts::Comment, std::move(Value)); }
uint32_t TVazCompressionItem::CRC() const { return GetGuarded(ipCRC, FCRC); }
void TVazCompressionItem::SetCRC(uint32_t Value) { SetGuarded(ipCRC, FCRC, Value); }
TFileTime TVazCompressionItem::CreationTime() const { return GetGuarded(ipCreationTime, FCreationTime); }
void TVazCompressionItem::SetCreationTime(TFileTime Value) { SetGuarded(ipCreationTime, FCreationTime, Value); }
bool TVazCompressionItem::Encrypted() const { return GetGuarded(ipEncrypted, FEncrypted); }
void TVazCompressionItem::SetEncrypted(bool Value) { SetGuarded(ipEncrypted, FEncrypted, Value); }
int64_t TVazCompressionItem::FileSize() const { return GetGuarded(ipFileSize, FFileSize); }
void TVazCompressionItem::SetFileSize(int64_t Value) { SetGuarded(ipFileSize, FFileSize, Value); }
std::string TVazCompressionItem::Group() const { return GetGuarded(ipGroup, SharedText(FGroup)); }
void TVazCompressionItem::SetGroup(std::string Value) {
  SetSharedText(ipGroup, FGroup, &TRareTexts::OwnGroup, std::move(Value));
}
std::string TVazCompressionItem::HostOS() const { return GetGuarded(ipHostOS, SharedText(FHostOS)); }
void TVazCompressionItem::SetHostOS(std::string Value) {
  SetSharedText(ipHostOS, FHostOS, &TRareTexts::OwnHostOS, std::move(Value));
}
std::string TVazCompressionItem::HostFS() const { return GetGuarded(ipHostFS, RareText(&TRareTexts::HostFS)); }
void TVazCompressionItem::SetHostFS(std::string Value) { SetRareText(ipHostFS, &TRareTexts::HostFS, std::move(Value)); }
TFileTime TVazCompressionItem::LastAccessTime() const { return GetGuarded(ipLastAccessTime, FLastAccessTime); }
void TVazCompressionItem::SetLastAccessTime(TFileTime Value) { SetGuarded(ipLastAccessTime, FLastAccessTime, Value); }
TFileTime TVazCompressionItem::LastWriteTime() const { return GetGuarded(ipLastWriteTime, FLastWriteTime); }
void TVazCompressionItem::SetLastWriteTime(TFileTime Value) { SetGuarded(ipLastWriteTime, FLastWriteTime, Value); }
std::string TVazCompressionItem::HardLink() const { return RareText(&TRareTexts::HardLink); }
// Guarded as ipLink, yet no property is marked, and HardLink reads without a check. The size is
// set to zero only if a file name is already valid, so the order relative to SetFileName matters.
void TVazCompressionItem::SetHardLink(std::string Value) {
  CheckWriteAccess(ipLink);
  if (!Value.empty() && !FRareTexts) FRareTexts = std::make_unique<TRareTexts>();
  if (FRareTexts) FRareTexts->HardLink = std::move(Value);
  // A second name carries no data of its own.
  if (!HardLink().empty() && FValidProperties.Contains(ipFileName)) SetFileSize(0);
}
std::string TVazCompressionItem::Link() const { return GetGuarded(ipLink, RareText(&TRareTexts::Link)); }
void TVazCompressionItem::SetLink(std::string Value) { SetRareText(ipLink, &TRareTexts::Link, std::move(Value)); }
std::string TVazCompressionItem::Method() const { return GetGuarded(ipMethod, SharedText(FMethod)); }
void TVazCompressionItem::SetMethod(std::string Value) {
  SetSharedText(ipMethod, FMethod, &TRareTexts::OwnMethod, std::move(Value));
}
std::string TVazCompressionItem::PackedName() const {
  CheckReadAccess(ipPackedName);
  return std::string(FPackedName.View());
}
int64_t TVazCompressionItem::PackedSize() const { return GetGuarded(ipPackedSize, FPackedSize); }
void TVazCompressionItem::SetPackedSize(int64_t Value) { SetGuarded(ipPackedSize, FPackedSize, Value); }
uint32_t TVazCompressionItem::PosixAttrib() const { return GetGuarded(ipPosixAttrib, FPosixAttrib); }
void TVazCompressionItem::SetPosixAttrib(uint32_t Value) { SetGuarded(ipPosixAttrib, FPosixAttrib, Value); }
std::string TVazCompressionItem::User() const { return GetGuarded(ipUser, SharedText(FUser)); }
void TVazCompressionItem::SetUser(std::string Value) {
  SetSharedText(ipUser, FUser, &TRareTexts::OwnUser, std::move(Value));
}
std::string TVazCompressionItem::FileName() const { return GetGuarded(ipFileName, FFileName); }

bool TVazCompressionItem::Directory() const { return (Attributes() & faDirectory) != 0; }

void TVazCompressionItem::SetDirectory(bool Value) {
  CheckWriteAccess(ipAttributes);
  // Only the directory bit changes; the other attribute bits are kept.
  FAttributes = Value ? (FAttributes | faDirectory) : (FAttributes & ~faDirectory);
  MarkProperty(ipAttributes);
}

TVazCompressionItemKind TVazCompressionItem::Kind() const { return Directory() ? ikDirectory : ikFile; }

std::string TVazCompressionItem::PackedExtension() const {
  CheckReadAccess(ipPackedExtension);
  // A packed name takes precedence: its own extension is returned, and the separately stored one
  // is used only while the name is empty.
  return FPackedName.Empty() ? RareText(&TRareTexts::PackedExtension) : ExtractPackedExt(FPackedName.View());
}

void TVazCompressionItem::SetPackedExtension(std::string Value) {
  // "txt" is stored as ".txt"; ".txt" and an empty value are stored unchanged.
  if (!Value.empty() && Value.front() != '.') Value.insert(Value.begin(), '.');
  SetRareText(ipPackedExtension, &TRareTexts::PackedExtension, std::move(Value));
}

// Renames the entry and keeps the archive's name index in step. Setting the same name again
// returns before the guard and marks nothing. An item that has no entry of its own in the index is
// renamed without gaining one.
void TVazCompressionItem::SetPackedName(std::string Value) {
  if (Value == FPackedName.View()) return;
  CheckWriteAccess(ipPackedName);
  TVazCompressArchive* compressArchive = FArchive ? FArchive->AsCompressArchive() : nullptr;
  if (TVazPackedNameIndex* index = compressArchive ? compressArchive->PackedNames() : nullptr) {
    // Only an entry of this item moves with it; another item's entry of the same name stays.
    const auto oldEntry = index->find(std::string(FPackedName.View()));
    if (oldEntry != index->end() && oldEntry->second == this) {
      // The search can land on this item's own entry if the index treats both spellings as one
      // name; that is no clash. The check precedes every change, so a throw leaves item and index
      // as they were.
      const auto clash = index->find(Value);
      // The item keeps its old name, and its entry, when the new one is taken.
      if (clash != index->end() && clash != oldEntry) throw EVazCompressionError(DuplicateNameMessage(Value));
      // The old entry goes first, because a key the index considers equal would otherwise make
      // emplace do nothing.
      index->erase(oldEntry);
      index->emplace(Value, this);
    }
  }
  FPackedName.Assign(Value);
  MarkProperty(ipPackedName);
}

// Sets the source file and, if the item has an archive and the file can be queried, copies its
// details through the normal setters, overwriting earlier values. An empty name only unmarks
// ipFileName; the other properties keep their values.
void TVazCompressionItem::SetFileName(std::string Value) {
  CheckWriteAccess(ipFileName);
  FFileName = std::move(Value);
  if (FFileName.empty()) {
    UnmarkProperty(ipFileName);
    return;
  }
  MarkProperty(ipFileName);
  TFileAttributeData data;
  TVazCompressArchive* source = FArchive ? FArchive->AsCompressArchive() : nullptr;
  // The last argument is false only for a compress archive that stores links; then the link itself
  // is to be described, not what it leads to.
  if (!FArchive || !QueryFileAttributes(FFileName, data, !(source && source->StoresLinks()))) return;
  SetFileSize(data.FileSize);
  SetAttributes(data.Attributes);
  SetCreationTime(data.CreationTime);
  SetLastAccessTime(data.LastAccessTime);
  SetLastWriteTime(data.LastWriteTime);
  SetHostOS(kVazHostOS);
  // Tar takes an entry's mode from this property alone.
  SetPosixAttrib(data.PosixAttrib);
  if (!source) return;
  if (!data.LinkText.empty()) SetLink(data.LinkText);
  // The numeric ids are kept even when no user or group name is found for them, and FHasOwnerIds
  // lets OwnerIds tell a real id 0 from an unset one.
  FOwnerId = data.OwnerId;
  FGroupId = data.GroupId;
  FHasOwnerIds = true;
  if (const std::string& user = source->UserName(data.OwnerId); !user.empty()) SetUser(user);
  if (const std::string& group = source->GroupName(data.GroupId); !group.empty()) SetGroup(group);
  // Device and inode together identify a file, so two names of the same file give equal pairs.
  // Directories are left out, as their link count can exceed one without a second name.
  if (data.LinkCount > 1 && S_ISREG(data.PosixAttrib)) {
    if (!FRareTexts) FRareTexts = std::make_unique<TRareTexts>();
    FRareTexts->Identity = std::make_pair(data.Device, data.Inode);
  }
}

std::optional<std::pair<uint32_t, uint32_t>> TVazCompressionItem::OwnerIds() const {
  if (!FHasOwnerIds) return std::nullopt;
  return std::make_pair(FOwnerId, FGroupId);
}

std::optional<std::pair<uint64_t, uint64_t>> TVazCompressionItem::FileIdentity() const {
  return FRareTexts ? FRareTexts->Identity : std::nullopt;
}

// A handed-in stream comes first, then one opened earlier, and only then is a new one made and
// kept in FFileStream for later calls. The item keeps ownership of a stream it opened. Without an
// archive or a file name the result is null.
TStream* TVazCompressionItem::Stream() {
  if (FStream) return FStream.Get();
  if (!FFileStream) {
    const std::string fileName = FileName();
    // A stored link's data is its text (zip and 7z keep it so); a second name of a file
    // stored before has none. Opening the file would read what the link leads to.
    const bool link = S_ISLNK(FPosixAttrib) && FValidProperties.Contains(ipLink) && FValidProperties.Contains(ipPosixAttrib);
    if (!fileName.empty() && FArchive && FArchive->AsCompressArchive() && (link || !HardLink().empty())) {
      auto text = std::make_unique<TMemoryStream>();
      if (link) text->WriteBuffer(Link().data(), static_cast<int32_t>(Link().size()));
      // Writing leaves the position at the end; a reader must start at the first byte. For a hard
      // link nothing was written and the stream is simply empty.
      text->SetPosition(0);
      FFileStream = std::move(text);
    } else if (!fileName.empty() && FArchive) {
      FFileStream = OpenAccessStream(fileName, FArchive->ItemAccess());
    }
  }
  return FFileStream.get();
}

void TVazCompressionItem::SetStream(TStream* Value) {
  CheckWriteAccess(ipStream);
  // Taken only once the write is allowed: a refused one leaves the stream with the caller.
  SetStream(TVazStreamHolder(Value, OwnsStream()));
}

// The former stream is released before the new one is stored. An empty holder unmarks ipStream and
// leaves FOwnsHandedIn as it was.
void TVazCompressionItem::SetStream(TVazStreamHolder Value) {
  CheckWriteAccess(ipStream);
  ReleaseStream();
  FStream = std::move(Value);
  if (FStream) FOwnsHandedIn = FStream.Owned();
  if (FStream)
    MarkProperty(ipStream);
  else
    UnmarkProperty(ipStream);
}

// Works out what the single content of an archive is called. A valid packed name wins; otherwise
// the first volume's name is taken apart: "a.tar.gz.001" loses ".001", then ".gz", and gives
// "a.tar".
std::string TVazCompressionItem::NestedArchiveName() const {
  if (FValidProperties.Contains(ipPackedName)) return PackedName();
  std::string name;
  if (FArchive && FArchive->VolumeCount() > 0) name = ExtractPackedName(FArchive->Volumes(0).FileName());
  if (!name.empty() && ExtractPackedExt(name) == ".001") name = ChangePackedExt(name, "");
  // Remembered before the next line removes it, since the table of sub-extensions is searched by
  // it.
  const std::string archiveExt = ExtractPackedExt(name);
  name = ChangePackedExt(name, "");
  // The archive's own extension may say what it holds (.tgz: a .tar), whatever dots the rest
  // of the name has: foo-1.2.3.tgz holds foo-1.2.3.tar, not foo-1.2.3.
  if (!name.empty() && FArchive)
    for (const std::string& pair : SplitMaskList(FArchive->ClassInfo().ArchiveSubExtensions)) {
      // An entry reads like ".tgz=.tar": the part before the sign is compared with the archive's
      // extension, ignoring case, and the part after it is appended. Entries without the sign are
      // passed over.
      const size_t eq = pair.find('=');
      if (eq != std::string::npos && SameText(std::string_view(pair).substr(0, eq), archiveExt))
        return name + pair.substr(eq + 1);
    }
  // Else the name less the archive's extension (a.b.c.txt.gz holds a.b.c.txt), or, without an
  // extension of its own, with the one the archive stored.
  if (ExtractPackedExt(name).empty() && FValidProperties.Contains(ipPackedExtension))
    return name.empty() ? PackedExtension() : ChangePackedExt(name, PackedExtension());
  // Reached with an empty name only when neither a volume name nor a stored extension gave
  // anything to build on.
  if (name.empty()) throw EVazCompressionError("Property is not available");
  return name;
}

// The base item always refuses, whatever its state.
std::unique_ptr<TStream> TVazCompressionItem::NestedArchiveStream() {
  throw EVazCompressionError("Nested archive is not supported");
}

}  // namespace vaz
