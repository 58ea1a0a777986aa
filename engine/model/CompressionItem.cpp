/*
 * Holds one archive entry's properties and streams, and allocates storage for them only when
 * needed. A value set on the item lives in FOwn with its bit in Has; without that bit it is read
 * from the archive's listed entries. FWork holds what belongs to work in progress: the file name,
 * the streams and the extracted file. A typical setter checks write access, stores the value, sets
 * its Has bit, clears its Loaded bit and marks the property. During extraction, ApplyFileTimes
 * commits the file with its times, and EndExtraction then drops what was merely copied from the
 * listing.
 */
#include <vazarchive/model/CompressionItem.h>

#include "FileModes.h"

#include <cstring>
#include <utility>

#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/model/Errors.h>
#include "ExtractedFile.h"
#include "ItemBlocks.h"
#include "ListedItems.h"
#include "ItemPathOps.h"
#include <vazarchive/platform/CaseFold.h>
#include "FileAttributes.h"
#include "FileUtils.h"
#include "WildCard.h"

namespace vaz {

TVazCompressionItem::TVazCompressionItem(TVazCompressionArchive* Archive) : FArchive(Archive) {}

TVazCompressionItem::~TVazCompressionItem() {
  // Frees the stream the item opened and a handed-in one it owns; a borrowed stream is left to its
  // owner.
  ReleaseStream();
}

bool TVazCompressionItem::PrepareExtraction(int32_t) { return false; }

// Allocates on the first write. Readers test FOwn themselves, so reading a listed item allocates
// nothing here. EndExtraction may free the block, so the reference must not be kept across it.
TVazCompressionItem::TOwnValues& TVazCompressionItem::Own() {
  if (!FOwn) FOwn = std::make_unique<TOwnValues>();
  return *FOwn;
}

TVazCompressionItem::TWorkState& TVazCompressionItem::Work() {
  if (!FWork) FWork = std::make_unique<TWorkState>();
  return *FWork;
}

// May free the block, so a reference obtained from Work() must not be used afterwards.
void TVazCompressionItem::TrimWork() {
  if (FWork && FWork->Empty()) FWork.reset();
}

// The two sets change together here: a value set by hand is both modified and readable.
void TVazCompressionItem::MarkProperty(TVazCompressionItemProperty Property) {
  FModifiedProperties.Include(Property);
  FValidProperties.Include(Property);
}

void TVazCompressionItem::UnmarkProperty(TVazCompressionItemProperty Property) {
  FModifiedProperties.Exclude(Property);
  FValidProperties.Exclude(Property);
}

// The block is a 32-bit length followed by the characters, with no terminating zero: "abc" takes 4
// + 3 bytes. No block means an empty text. The view is valid until the next Assign.
std::string_view TVazItemText::View() const {
  if (!FBlock) return {};
  uint32_t size;
  std::memcpy(&size, FBlock.get(), sizeof size);
  return {FBlock.get() + sizeof size, size};
}

void TVazItemText::Assign(std::string_view Value) {
  if (Value.empty()) {
    FBlock.reset();
    return;
  }
  const auto size = static_cast<uint32_t>(Value.size());
  // The new block is filled before the old one is freed, so Value may be a view of this same text.
  std::unique_ptr<char[]> block(new char[sizeof size + Value.size()]);
  std::memcpy(block.get(), &size, sizeof size);
  std::memcpy(block.get() + sizeof size, Value.data(), Value.size());
  FBlock = std::move(block);
}

// Shared by the numeric setters. Has decides whether the item's value hides the listed one, so
// even a 0 set here wins. Clearing Loaded marks the value as set rather than copied, which lets it
// survive EndExtraction. The access check comes first, so a refused write changes nothing.
template <class T, class V>
void TVazCompressionItem::SetOwnNumber(TVazCompressionItemProperty Property, T TOwnValues::*Field, V Value) {
  CheckWriteAccess(Property);
  TOwnValues& own = Own();
  own.*Field = static_cast<T>(Value);
  own.Has |= ItemFieldBit(Property);
  own.Loaded &= ~ItemFieldBit(Property);
  MarkProperty(Property);
}

// Hard links have a flag of their own because their field is not in the property set. The result
// is also empty when the item is not listed or the archive holds no listed entries.
std::string TVazCompressionItem::ListedText(int Field) const {
  // What the entry does not have is empty, as in an item filled from it.
  const bool held = Field == kVazHardLinkField
                        ? FListedHardLink
                        : FValidProperties.Contains(static_cast<TVazCompressionItemProperty>(Field));
  TVazListedEntries* listed = FListed && held ? FArchive->ListedEntries() : nullptr;
  return listed ? listed->Text(FPackedIndex, Field) : std::string();
}

std::string TVazCompressionItem::SharedText(TVazCompressionItemProperty Property,
                                            const std::string* TOwnValues::*Field) const {
  if (FOwn && (FOwn->Has & ItemFieldBit(Property))) {
    // With the Has bit set, a null pointer means the text was set to empty, and the listed text
    // must not show through.
    const std::string* text = (*FOwn).*Field;
    return text ? *text : std::string();
  }
  return ListedText(Property);
}

// Stores a pointer instead of a text: null for an empty value, the archive's pool when there is an
// archive, otherwise a string in the item's own Rare block.
void TVazCompressionItem::SetSharedText(TVazCompressionItemProperty Property, const std::string* TOwnValues::*Field,
                                        std::string Value) {
  CheckWriteAccess(Property);
  TOwnValues& own = Own();
  const std::string*& text = own.*Field;
  if (Value.empty()) {
    text = nullptr;
  } else if (FArchive) {
    // The pool belongs to the archive, so this pointer is good only as long as the archive lives.
    text = FArchive->ShareItemText(Value);
  } else {
    if (!own.Rare) own.Rare = std::make_unique<TOwnValues::TRare>();
    std::string& kept = (*own.Rare).*TOwnValues::RareField(Property);
    kept = std::move(Value);
    text = &kept;
  }
  own.Has |= ItemFieldBit(Property);
  own.Loaded &= ~ItemFieldBit(Property);
  MarkProperty(Property);
}

std::string TVazCompressionItem::RareText(int Field) const {
  if (FOwn && (FOwn->Has & ItemFieldBit(Field))) return FOwn->RareText(Field);
  return ListedText(Field);
}

// Neither checks access nor marks the property; the callers do both around it. An empty value
// needs no Rare block, because the Has bit alone is enough to hide the listed text.
void TVazCompressionItem::SetRareText(int Field, std::string Value) {
  TOwnValues& own = Own();
  if (!Value.empty() && !own.Rare) own.Rare = std::make_unique<TOwnValues::TRare>();
  if (own.Rare) (*own.Rare).*TOwnValues::RareField(Field) = std::move(Value);
  own.Has |= ItemFieldBit(Field);
  own.Loaded &= ~ItemFieldBit(Field);
}

void TVazCompressionItem::ReleaseStream() {
  if (!FWork) return;
  // FileStream was opened by the item, so it is freed in any case. The handed-in stream goes only
  // when it is owned; a borrowed one stays attached.
  FWork->FileStream.reset();
  if (FWork->Stream.Owned()) FWork->Stream.Reset();
}

void TVazCompressionItem::TakePreparedStream(TStream* Stream, bool Owns) {
  // The item's own file stream came back. Going on would free it through FileStream and then store
  // the dead pointer.
  if (FWork && FWork->FileStream && Stream == FWork->FileStream.get()) return;
  FOwnsHandedIn = Owns;
  // No stream to record and no block yet: the ownership flag is enough, without allocating.
  if (!FWork && !Stream) return;
  TWorkState& work = Work();
  work.FileStream.reset();
  work.Stream.Accept(Stream, Owns);
}

void TVazCompressionItem::DropExtractedFile() {
  if (!FWork || !FWork->Extracted) return;
  // The stream holder may point into the extracted file, so it is emptied before that file is
  // freed.
  if (FWork->Stream.Get() == FWork->Extracted->DataStream()) FWork->Stream.Reset();
  FWork->Extracted.reset();
}

void TVazCompressionItem::NoteEngineTarget(std::string Target) {
  // An empty target matters only when a block exists that may hold an older one; otherwise nothing
  // is allocated.
  if (!Target.empty() || FWork) Work().EngineTarget.Assign(Target);
}

// The returned stream still belongs to the extracted file and is gone after DropExtractedFile. An
// extracted file kept earlier is freed by the assignment.
TStream* TVazCompressionItem::KeepExtractedFile(std::unique_ptr<TVazExtractedFile> File) {
  TWorkState& work = Work();
  work.Extracted = std::move(File);
  return work.Extracted->DataStream();
}

bool TVazCompressionItem::ApplyFileTimes() {
  // Owned streams are closed before the times are set, since data still written at closing would
  // move the write time again.
  ReleaseStream();
  if (!FWork || (FWork->FileName.empty() && !FWork->Extracted)) return false;
  auto valid = [this](TVazCompressionItemProperty p) { return FValidProperties.Contains(p); };
  const TFileTime access = OwnNumber(ipLastAccessTime, &TOwnValues::LastAccessTime);
  // The write time falls back to the creation time and then to the access time. With only a
  // creation time, the file gets it as its write time while its access time is left alone.
  const TFileTime write = valid(ipLastWriteTime)    ? OwnNumber(ipLastWriteTime, &TOwnValues::LastWriteTime)
                          : valid(ipCreationTime)   ? OwnNumber(ipCreationTime, &TOwnValues::CreationTime)
                                                    : access;
  const TFileTime* lastAccess = valid(ipLastAccessTime) ? &access : nullptr;
  const TFileTime* lastWrite =
      valid(ipLastWriteTime) || valid(ipCreationTime) || valid(ipLastAccessTime) ? &write : nullptr;
  if (!FWork->Extracted) return SetFileTimes(FWork->FileName, lastAccess, lastWrite, true);
  // UTIME_OMIT makes the system leave that one time as it is, as the null pointers do in the call
  // above.
  const timespec times[2] = {lastAccess ? FileTimeToTimespec(*lastAccess) : timespec{0, UTIME_OMIT},
                             lastWrite ? FileTimeToTimespec(*lastWrite) : timespec{0, UTIME_OMIT}};
  TVazExtractionRefusal refusal = erNone;
  const int error = FWork->Extracted->Commit(times, refusal);
  // The extracted file is dropped whatever the outcome; the refusal and the error were already
  // copied into locals.
  DropExtractedFile();
  if (refusal != erNone) {
    FExtractionRefusal = refusal;
    return false;
  }
  if (error == 0) return true;
  FOperationSuccess = osWriteError;
  FExtractionError = error;
  return false;
}

// True only when a file was deleted by name. A file still held in Extracted is simply dropped, and
// the answer is then false.
bool TVazCompressionItem::RemoveExtractedFile() {
  if (FWork && FWork->Extracted) {
    DropExtractedFile();
    return false;
  }
  if (!FWork || FWork->FileName.empty() || !FileExists(FWork->FileName)) return false;
  return DeleteFile(FWork->FileName);
}

void TVazCompressionItem::ReleaseExtractionTarget() {
  DropExtractedFile();
  if (!FWork) return;
  // The file name is cleared only when it is the target the engine noted; a name set otherwise
  // stays. The comparison must come before EngineTarget is emptied, and TrimWork comes last
  // because it may free the block.
  if (!FWork->EngineTarget.Empty() && FWork->FileName == FWork->EngineTarget.View()) FWork->FileName.clear();
  FWork->EngineTarget.Assign({});
  TrimWork();
}

void TVazCompressionItem::EndExtraction() {
  ReleaseExtractionTarget();
  // What was copied from the listed entry for the extraction is read from it again.
  if (FOwn && FOwn->Loaded) {
    // Takes the copied values out of Has and leaves the set ones: Has 0111 with Loaded 0101 leaves
    // 0010, so the block stays for that one value. When no bit is left, the block is freed.
    FOwn->Has &= ~FOwn->Loaded;
    FOwn->Loaded = 0;
    if (FOwn->Has == 0) FOwn.reset();
  }
}

uint32_t TVazCompressionItem::Attributes() const {
  CheckReadAccess(ipAttributes);
  return OwnNumber(ipAttributes, &TOwnValues::Attributes);
}
void TVazCompressionItem::SetAttributes(uint32_t Value) { SetOwnNumber(ipAttributes, &TOwnValues::Attributes, Value); }
std::string TVazCompressionItem::Comment() const {
  CheckReadAccess(ipComment);
  return RareText(ipComment);
}
// Checks and marks the property itself, because SetRareText does neither.
void TVazCompressionItem::SetComment(std::string Value) {
  CheckWriteAccess(ipComment);
  SetRareText(ipComment, std::move(Value));
  MarkProperty(ipComment);
}
uint32_t TVazCompressionItem::CRC() const {
  CheckReadAccess(ipCRC);
  return OwnNumber(ipCRC, &TOwnValues::CRC);
}
void TVazCompressionItem::SetCRC(uint32_t Value) { SetOwnNumber(ipCRC, &TOwnValues::CRC, Value); }
TFileTime TVazCompressionItem::CreationTime() const {
  CheckReadAccess(ipCreationTime);
  return OwnNumber(ipCreationTime, &TOwnValues::CreationTime);
}
void TVazCompressionItem::SetCreationTime(TFileTime Value) {
  SetOwnNumber(ipCreationTime, &TOwnValues::CreationTime, Value);
}
bool TVazCompressionItem::Encrypted() const {
  CheckReadAccess(ipEncrypted);
  return OwnNumber(ipEncrypted, &TOwnValues::Encrypted);
}
void TVazCompressionItem::SetEncrypted(bool Value) { SetOwnNumber(ipEncrypted, &TOwnValues::Encrypted, Value); }
int64_t TVazCompressionItem::FileSize() const {
  CheckReadAccess(ipFileSize);
  return OwnNumber(ipFileSize, &TOwnValues::FileSize);
}
void TVazCompressionItem::SetFileSize(int64_t Value) { SetOwnNumber(ipFileSize, &TOwnValues::FileSize, Value); }
std::string TVazCompressionItem::Group() const {
  CheckReadAccess(ipGroup);
  return SharedText(ipGroup, &TOwnValues::Group);
}
// Stored through the archive's pool, as are the host system, method and user, while the comment
// and HostFS are kept per item.
void TVazCompressionItem::SetGroup(std::string Value) { SetSharedText(ipGroup, &TOwnValues::Group, std::move(Value)); }
std::string TVazCompressionItem::HostOS() const {
  CheckReadAccess(ipHostOS);
  return SharedText(ipHostOS, &TOwnValues::HostOS);
}
void TVazCompressionItem::SetHostOS(std::string Value) {
  SetSharedText(ipHostOS, &TOwnValues::HostOS, std::move(Value));
}
std::string TVazCompressionItem::HostFS() const {
  CheckReadAccess(ipHostFS);
  return RareText(ipHostFS);
}
void TVazCompressionItem::SetHostFS(std::string Value) {
  CheckWriteAccess(ipHostFS);
  SetRareText(ipHostFS, std::move(Value));
  MarkProperty(ipHostFS);
}
TFileTime TVazCompressionItem::LastAccessTime() const {
  CheckReadAccess(ipLastAccessTime);
  return OwnNumber(ipLastAccessTime, &TOwnValues::LastAccessTime);
}
void TVazCompressionItem::SetLastAccessTime(TFileTime Value) {
  SetOwnNumber(ipLastAccessTime, &TOwnValues::LastAccessTime, Value);
}
TFileTime TVazCompressionItem::LastWriteTime() const {
  CheckReadAccess(ipLastWriteTime);
  return OwnNumber(ipLastWriteTime, &TOwnValues::LastWriteTime);
}
void TVazCompressionItem::SetLastWriteTime(TFileTime Value) {
  SetOwnNumber(ipLastWriteTime, &TOwnValues::LastWriteTime, Value);
}
// Has no access check, as the hard link is a field outside the property set; its setter uses the
// check for ipLink.
std::string TVazCompressionItem::HardLink() const { return RareText(kVazHardLinkField); }
void TVazCompressionItem::SetHardLink(std::string Value) {
  CheckWriteAccess(ipLink);
  // Value has been moved from after this call, so the test below reads the link back. The size
  // becomes 0 only for an item that has a file name.
  SetRareText(kVazHardLinkField, std::move(Value));
  // A second name carries no data of its own.
  if (!HardLink().empty() && FValidProperties.Contains(ipFileName)) SetFileSize(0);
}
std::string TVazCompressionItem::Link() const {
  CheckReadAccess(ipLink);
  return RareText(ipLink);
}
void TVazCompressionItem::SetLink(std::string Value) {
  CheckWriteAccess(ipLink);
  SetRareText(ipLink, std::move(Value));
  MarkProperty(ipLink);
}
std::string TVazCompressionItem::Method() const {
  CheckReadAccess(ipMethod);
  return SharedText(ipMethod, &TOwnValues::Method);
}
void TVazCompressionItem::SetMethod(std::string Value) {
  SetSharedText(ipMethod, &TOwnValues::Method, std::move(Value));
}
std::string TVazCompressionItem::PackedName() const {
  CheckReadAccess(ipPackedName);
  // The item's own name wins even over a listed one, because its Has bit is tested first.
  if (FOwn && (FOwn->Has & ItemFieldBit(ipPackedName))) return std::string(FOwn->PackedName.View());
  return ListedText(ipPackedName);
}
int64_t TVazCompressionItem::PackedSize() const {
  CheckReadAccess(ipPackedSize);
  return OwnNumber(ipPackedSize, &TOwnValues::PackedSize);
}
void TVazCompressionItem::SetPackedSize(int64_t Value) { SetOwnNumber(ipPackedSize, &TOwnValues::PackedSize, Value); }
uint32_t TVazCompressionItem::PosixAttrib() const {
  CheckReadAccess(ipPosixAttrib);
  return OwnNumber(ipPosixAttrib, &TOwnValues::PosixAttrib);
}
void TVazCompressionItem::SetPosixAttrib(uint32_t Value) {
  SetOwnNumber(ipPosixAttrib, &TOwnValues::PosixAttrib, Value);
}
std::string TVazCompressionItem::User() const {
  CheckReadAccess(ipUser);
  return SharedText(ipUser, &TOwnValues::User);
}
void TVazCompressionItem::SetUser(std::string Value) { SetSharedText(ipUser, &TOwnValues::User, std::move(Value)); }
std::string TVazCompressionItem::FileName() const {
  CheckReadAccess(ipFileName);
  return FWork ? FWork->FileName : std::string();
}

// A listed item answers from the noted flag until attributes of its own exist; from then on, as
// after SetDirectory, the attributes decide.
bool TVazCompressionItem::Directory() const {
  CheckReadAccess(ipAttributes);
  // Every step asks it: the listing noted it, beside the attributes it reads when asked.
  if (FListed && !(FOwn && (FOwn->Has & ItemFieldBit(ipAttributes)))) return FListedDirectory;
  return (OwnNumber(ipAttributes, &TOwnValues::Attributes) & faDirectory) != 0;
}

void TVazCompressionItem::SetDirectory(bool Value) {
  CheckWriteAccess(ipAttributes);
  // Reads the current value before Own() is changed, so the other attribute bits carry over and
  // only faDirectory is switched.
  const uint32_t attributes = OwnNumber(ipAttributes, &TOwnValues::Attributes);
  TOwnValues& own = Own();
  own.Attributes = Value ? (attributes | faDirectory) : (attributes & ~faDirectory);
  own.Has |= ItemFieldBit(ipAttributes);
  own.Loaded &= ~ItemFieldBit(ipAttributes);
  MarkProperty(ipAttributes);
}

TVazCompressionItemKind TVazCompressionItem::Kind() const { return Directory() ? ikDirectory : ikFile; }

// A packed name takes precedence: an item named a.txt gives ".txt" even when another extension is
// stored. The stored one serves only items without a name.
std::string TVazCompressionItem::PackedExtension() const {
  CheckReadAccess(ipPackedExtension);
  // Reads the name directly instead of calling PackedName(), which would run the access check of a
  // different property.
  const std::string name =
      FOwn && (FOwn->Has & ItemFieldBit(ipPackedName)) ? std::string(FOwn->PackedName.View()) : ListedText(ipPackedName);
  return name.empty() ? RareText(ipPackedExtension) : ExtractPackedExt(name);
}

void TVazCompressionItem::SetPackedExtension(std::string Value) {
  // Adds the missing dot: "txt" becomes ".txt", while ".txt" and an empty value stay as they are.
  if (!Value.empty() && Value.front() != '.') Value.insert(Value.begin(), '.');
  CheckWriteAccess(ipPackedExtension);
  SetRareText(ipPackedExtension, std::move(Value));
  MarkProperty(ipPackedExtension);
}

void TVazCompressionItem::SetPackedName(std::string Value) {
  const std::string current =
      FOwn && (FOwn->Has & ItemFieldBit(ipPackedName)) ? std::string(FOwn->PackedName.View()) : ListedText(ipPackedName);
  // Setting the same name again ends here, before the access check and without marking the
  // property as modified.
  if (Value == current) return;
  CheckWriteAccess(ipPackedName);
  TVazCompressArchive* compressArchive = FArchive ? FArchive->AsCompressArchive() : nullptr;
  if (TVazPackedNameIndex* index = compressArchive ? compressArchive->PackedNames() : nullptr) {
    // Only an entry of this item moves with it; another item's entry of the same name stays.
    const auto oldEntry = index->find(current);
    if (oldEntry != index->end() && oldEntry->second == this) {
      // The index ignores case, so renaming a.txt to A.txt finds the item's own entry. That is no
      // clash, which is why the entries are compared and not just looked up.
      const auto clash = index->find(Value);
      // The item keeps its old name, and its entry, when the new one is taken.
      if (clash != index->end() && clash != oldEntry) throw EVazCompressionError(DuplicateNameMessage(Value));
      // The old entry has to go first: for a rename that changes only the case, emplace would find
      // an equal key and keep the old spelling.
      index->erase(oldEntry);
      index->emplace(Value, this);
    }
  }
  TOwnValues& own = Own();
  own.PackedName.Assign(Value);
  own.Has |= ItemFieldBit(ipPackedName);
  own.Loaded &= ~ItemFieldBit(ipPackedName);
  MarkProperty(ipPackedName);
}

// Also fills size, attributes, times and mode from the file when the item has an archive. These
// replace earlier values, so a caller who wants different ones sets them after the name.
void TVazCompressionItem::SetFileName(std::string Value) {
  CheckWriteAccess(ipFileName);
  // There is no name to clear, so the work block is not created just for that.
  if (Value.empty() && !FWork) {
    UnmarkProperty(ipFileName);
    return;
  }
  TWorkState& work = Work();
  work.FileName = std::move(Value);
  if (work.FileName.empty()) {
    UnmarkProperty(ipFileName);
    TrimWork();
    return;
  }
  MarkProperty(ipFileName);
  const std::string& fileName = work.FileName;
  TFileAttributeData data;
  TVazCompressArchive* source = FArchive ? FArchive->AsCompressArchive() : nullptr;
  // Links are followed unless the archive stores them as links. When the file cannot be queried,
  // the item keeps its name and gets no values from it.
  if (!FArchive || !QueryFileAttributes(fileName, data, !(source && source->StoresLinks()))) return;
  SetFileSize(data.FileSize);
  SetAttributes(data.Attributes);
  SetCreationTime(data.CreationTime);
  SetLastAccessTime(data.LastAccessTime);
  SetLastWriteTime(data.LastWriteTime);
  SetHostOS(kVazHostOS);
  // Tar takes an entry's mode from this property alone.
  SetPosixAttrib(data.PosixAttrib);
  // Link text, owner and identity are taken only for an archive being written.
  if (!source) return;
  if (!data.LinkText.empty()) SetLink(data.LinkText);
  work.OwnerId = data.OwnerId;
  work.GroupId = data.GroupId;
  // A flag is needed because 0 is a real owner id. The numbers are kept even when no user or group
  // name is found for them.
  work.HasOwnerIds = true;
  if (const std::string& user = source->UserName(data.OwnerId); !user.empty()) SetUser(user);
  if (const std::string& group = source->GroupName(data.GroupId); !group.empty()) SetGroup(group);
  // Device and inode together identify a file that has several names. Directories usually have a
  // link count above 1 as well, so the test for a regular file keeps them out.
  if (data.LinkCount > 1 && S_ISREG(data.PosixAttrib)) {
    TOwnValues& own = Own();
    if (!own.Rare) own.Rare = std::make_unique<TOwnValues::TRare>();
    own.Rare->Identity = std::make_pair(data.Device, data.Inode);
  }
}

std::optional<std::pair<uint32_t, uint32_t>> TVazCompressionItem::OwnerIds() const {
  // Present only after SetFileName has read them from a file; a default of 0 would look like a
  // real owner.
  if (!FWork || !FWork->HasOwnerIds) return std::nullopt;
  return std::make_pair(FWork->OwnerId, FWork->GroupId);
}

std::optional<std::pair<uint64_t, uint64_t>> TVazCompressionItem::FileIdentity() const {
  return FOwn && FOwn->Rare ? FOwn->Rare->Identity : std::nullopt;
}

// Looks in a fixed order: a handed-in stream, then the one opened earlier, then the file itself.
// The opened stream is kept, so a second call returns it at whatever position it has reached.
TStream* TVazCompressionItem::Stream() {
  if (FWork && FWork->Stream) return FWork->Stream.Get();
  if (!FWork || !FWork->FileStream) {
    const std::string fileName = FileName();
    if (fileName.empty()) return nullptr;
    TWorkState& work = Work();
    // A stored link's data is its text (zip and 7z keep it so); a second name of a file
    // stored before has none. Opening the file would read what the link leads to.
    const bool link = S_ISLNK(OwnNumber(ipPosixAttrib, &TOwnValues::PosixAttrib)) &&
                      FValidProperties.Contains(ipLink) && FValidProperties.Contains(ipPosixAttrib);
    // Links get a memory stream, so the file they lead to is not opened. A symbolic link to ../lib
    // gives 6 bytes, and a hard link without link text gives an empty stream.
    if (FArchive && FArchive->AsCompressArchive() && (link || !HardLink().empty())) {
      auto text = std::make_unique<TMemoryStream>();
      if (link) {
        const std::string linkText = Link();
        text->WriteBuffer(linkText.data(), static_cast<int32_t>(linkText.size()));
      }
      // Writing left the position at the end; without this a reader would find no data.
      text->SetPosition(0);
      work.FileStream = std::move(text);
    } else if (FArchive) {
      work.FileStream = OpenAccessStream(fileName, FArchive->ItemAccess());
    }
  }
  // Null when the item has no archive, because nothing was opened above.
  return FWork->FileStream.get();
}

// Without a stream this is the remembered choice, which SetStream applies to the next stream it is
// given.
bool TVazCompressionItem::OwnsStream() const {
  return FWork && FWork->Stream ? FWork->Stream.Owned() : FOwnsHandedIn;
}

void TVazCompressionItem::SetOwnsStream(bool Value) {
  // Kept in both places, so the choice holds for the current stream and for one set later.
  FOwnsHandedIn = Value;
  if (FWork) FWork->Stream.SetOwned(Value);
}

void TVazCompressionItem::SetStream(TStream* Value) {
  CheckWriteAccess(ipStream);
  // Taken only once the write is allowed: a refused one leaves the stream with the caller.
  SetStream(TVazStreamHolder(Value, OwnsStream()));
}

void TVazCompressionItem::SetStream(TVazStreamHolder Value) {
  CheckWriteAccess(ipStream);
  // Frees the previous streams before the new one is stored.
  ReleaseStream();
  if (!Value) {
    // Replaces even a borrowed stream, which ReleaseStream leaves attached. FOwnsHandedIn is not
    // touched, so clearing the stream keeps the ownership choice.
    if (FWork) FWork->Stream = std::move(Value);
    TrimWork();
    UnmarkProperty(ipStream);
    return;
  }
  TWorkState& work = Work();
  work.Stream = std::move(Value);
  FOwnsHandedIn = work.Stream.Owned();
  MarkProperty(ipStream);
}

// The item's packed name is used when there is one. Otherwise the name is worked out from the
// first volume's file name.
std::string TVazCompressionItem::NestedArchiveName() const {
  if (FValidProperties.Contains(ipPackedName)) return PackedName();
  std::string name;
  if (FArchive && FArchive->VolumeCount() > 0) name = ExtractPackedName(FArchive->Volumes(0).FileName());
  // Drops the number of a first volume, so that a.tgz.001 is handled like a.tgz.
  if (!name.empty() && ExtractPackedExt(name) == ".001") name = ChangePackedExt(name, "");
  // Taken before the next line strips it, because the pairs below are matched against it.
  const std::string archiveExt = ExtractPackedExt(name);
  name = ChangePackedExt(name, "");
  // The archive's own extension may say what it holds (.tgz: a .tar), whatever dots the rest
  // of the name has: foo-1.2.3.tgz holds foo-1.2.3.tar, not foo-1.2.3.
  if (!name.empty() && FArchive)
    for (const std::string& pair : SplitMaskList(FArchive->ClassInfo().ArchiveSubExtensions)) {
      // Each entry has the form extension=replacement, and one without '=' is skipped. With
      // .tgz=.tar, foo.TGZ gives foo.tar, as the comparison ignores case.
      const size_t eq = pair.find('=');
      if (eq != std::string::npos && SameText(std::string_view(pair).substr(0, eq), archiveExt))
        return name + pair.substr(eq + 1);
    }
  // Else the name less the archive's extension (a.b.c.txt.gz holds a.b.c.txt), or, without an
  // extension of its own, with the one the archive stored.
  if (ExtractPackedExt(name).empty() && FValidProperties.Contains(ipPackedExtension))
    return name.empty() ? PackedExtension() : ChangePackedExt(name, PackedExtension());
  // Neither the item nor the volume gave anything to build a name from.
  if (name.empty()) throw EVazCompressionError("Property is not available");
  return name;
}

std::unique_ptr<TStream> TVazCompressionItem::NestedArchiveStream() {
  // The base class has no nested archive to open; SupportsNestedArchive of the base archive
  // answers false to match.
  throw EVazCompressionError("Nested archive is not supported");
}

}  // namespace vaz
