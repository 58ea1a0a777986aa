#pragma once
// One entry of an archive: a file or directory to be written, one listed from an archive, or
// one of an archive being updated. Every item carries the same twenty properties; the two
// property sets say which hold a value and which were changed since the item was read.
//
// Getters and setters run the item's guards (CheckReadAccess / CheckWriteAccess) first; a
// refused write leaves the field and both sets unchanged. A listing holds one item per entry,
// so an item is small: a listed item reads the properties it was not given from the archive's
// handler when they are asked for; values given to an item live in a block allocated on the
// first write, where the texts many items share (host, method, owner and group names) are
// kept once by the archive; its file, stream and extraction state live in another block
// that exists only while they are used.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

#include <vazarchive/Export.h>
#include <vazarchive/model/ItemProperties.h>
#include <vazarchive/model/StreamHolder.h>
#include <vazarchive/platform/FileTime.h>
#include <vazarchive/platform/Stream.h>

namespace vaz {

class TVazCompressionArchive;
struct TVazExtractedFile;

inline constexpr uint32_t kVazNoPackedIndex = 0xFFFFFFFFu;

// Why an extraction gave an item no target of its own below the destination folder.
enum TVazExtractionRefusal : uint8_t {
  erNone,
  erLeadsOutside,      // the name starts with '/' or leads out with '..'
  erControlCharacter,  // a byte 0x00-0x1F or 0x7F in the name
  erNoFileName,        // a file whose name ends in a folder ("a/", ".", "a/..")
  erLinkLeadsOutside,  // a symbolic link already on disk would take the target out of the folder
  erNameTooLong,       // a component longer than NAME_MAX, or a target of PATH_MAX or more
  erClash,             // a file where a folder is needed, or a folder where the file goes
  erIsTheArchive,      // the target is a file of the archive being read
  erSpecialFile,       // a FIFO, socket or device is at the target and was not to be replaced
  erSystemError,       // the system refused (ExtractionError holds its errno)
  erSpecialEntry,      // the entry is a device, FIFO or socket, which an extraction does not make
  erWindowsName,       // Windows would take the name for another: a device, a stream, a stripped end
};
inline constexpr char kVazHostOS[] = "Unix";

// A text in one heap block (its length, then its bytes), or no block at all when empty: a
// pointer where a std::string takes four.
class VAZ_API TVazItemText {
 public:
  TVazItemText() = default;
  std::string_view View() const;
  bool Empty() const { return !FBlock; }
  void Assign(std::string_view Value);

 private:
  std::unique_ptr<char[]> FBlock;
};

// One entry of an archive: its stored name and properties, its file or stream, and the outcome
// of the last operation on it. Owned by its archive (Items), valid until the item list changes.
// Changing a property while its archive compresses or extracts raises EVazCompressionError.
class VAZ_API TVazCompressionItem {
 public:
  explicit TVazCompressionItem(TVazCompressionArchive* Archive);
  virtual ~TVazCompressionItem();
  TVazCompressionItem(const TVazCompressionItem&) = delete;
  TVazCompressionItem& operator=(const TVazCompressionItem&) = delete;

  // Guards: raise to refuse.
  virtual void CheckReadAccess(TVazCompressionItemProperty Property) const = 0;
  virtual void CheckWriteAccess(TVazCompressionItemProperty Property) = 0;
  // Asks the owning archive for the extraction target of item Index; false here.
  virtual bool PrepareExtraction(int32_t Index);
  // The name of the archive that this item of a one-item container stands for
  // ("data.tar" inside "data.tar.gz"); "Property is not available" when none can be made.
  virtual std::string NestedArchiveName() const;
  // A new stream over the archive nested in this item, owned by the caller; here
  // "Nested archive is not supported".
  virtual std::unique_ptr<TStream> NestedArchiveStream();

  // Frees the stream when the item owns it or opened it itself on its own file. (A stream
  // handed in, by SetStream or an extraction handler, follows OwnsStream alone, also when the
  // item has a file name.)
  void ReleaseStream();
  // Writes the stored times to FFileName (created when missing); creation time cannot be set
  // on this platform. True when the times were set. A file the engine is extracting itself
  // gets its mode and times on the open file and only then moves to its name; when that
  // fails the item's outcome becomes osWriteError and whatever was at the name stays.
  bool ApplyFileTimes();
  // Deletes FFileName if it exists; true when it was deleted. A file the engine is
  // extracting itself is still under its temporary name: that is removed, the target is left
  // as it was.
  bool RemoveExtractedFile();
  // Called when an extraction is over: forgets a target the engine worked out itself below
  // that extraction's destination, so that the next extraction works out its own. A target
  // set before the extraction, or one the extraction handler chose, stays.
  void EndExtraction();
  // Called once the running extraction has recorded the item's outcome: forgets a target the
  // engine worked out itself (the file is in place by then, or was refused), and frees the
  // item's work block when nothing else is left in it, so that an extraction holds work state
  // only for the items in hand. The values the item holds for the extraction stay until it
  // ends (EndExtraction).
  void ReleaseExtractionTarget();

  uint32_t Attributes() const;
  void SetAttributes(uint32_t Value);
  std::string Comment() const;
  void SetComment(std::string Value);
  uint32_t CRC() const;
  void SetCRC(uint32_t Value);
  TFileTime CreationTime() const;
  void SetCreationTime(TFileTime Value);
  bool Directory() const;
  void SetDirectory(bool Value);
  bool Encrypted() const;
  void SetEncrypted(bool Value);
  int64_t FileSize() const;
  void SetFileSize(int64_t Value);
  std::string Group() const;
  void SetGroup(std::string Value);
  std::string HostOS() const;
  void SetHostOS(std::string Value);
  std::string HostFS() const;
  void SetHostFS(std::string Value);
  TVazCompressionItemKind Kind() const;
  TFileTime LastAccessTime() const;
  void SetLastAccessTime(TFileTime Value);
  TFileTime LastWriteTime() const;
  void SetLastWriteTime(TFileTime Value);
  std::string Link() const;
  void SetLink(std::string Value);
  // For an entry that is another name of a file stored before it (tar, cpio): that file's
  // stored name; empty for others. Not one of the twenty properties: written with the guard
  // of Link, and valid when not empty.
  std::string HardLink() const;
  void SetHardLink(std::string Value);
  // Of an item added from a file: the owner's ids (names are User and Group), and the file's
  // device and inode when it has several names.
  std::optional<std::pair<uint32_t, uint32_t>> OwnerIds() const;
  std::optional<std::pair<uint64_t, uint64_t>> FileIdentity() const;
  std::string Method() const;
  void SetMethod(std::string Value);
  std::string PackedExtension() const;
  void SetPackedExtension(std::string Value);
  std::string PackedName() const;
  void SetPackedName(std::string Value);
  int64_t PackedSize() const;
  void SetPackedSize(int64_t Value);
  uint32_t PosixAttrib() const;
  void SetPosixAttrib(uint32_t Value);
  std::string User() const;
  void SetUser(std::string Value);
  std::string FileName() const;
  // Also reads size, attributes, times, host and POSIX mode of the file when it can be queried.
  void SetFileName(std::string Value);
  // The stream handed in, else one the item opens on its file with the archive's ItemAccess
  // on first read (always the item's to free); may stay nullptr.
  TStream* Stream();
  // Hands in a stream in place of the item's own, after releasing the one before. Whether the
  // item frees it is OwnsStream as it stands (false until SetOwnsStream(true)): SetOwnsStream
  // may come before or after.
  void SetStream(TStream* Value);
  // Hands in a stream with its owner: the item frees it when Value owned it.
  void SetStream(TVazStreamHolder Value);
  // Whether the item frees the stream handed in, or, while it has none, the next one handed
  // in (a stream the item opened on its own file is always its own).
  bool OwnsStream() const;
  // Gives the stream handed in (and those handed in later) to the item (true) or back to
  // whoever handed it in (false).
  void SetOwnsStream(bool Value);

  TVazCompressionArchive* Archive() const { return FArchive; }
  TVazCompressionOperationSuccess OperationSuccess() const { return FOperationSuccess; }
  // Why the last extraction that reached this item gave it no target; erNone when it got one
  // (or a name or stream was set beforehand). It stays after the extraction, for reports.
  TVazExtractionRefusal ExtractionRefusal() const { return FExtractionRefusal; }
  // The errno behind erSystemError, erClash or osWriteError; 0 otherwise.
  int ExtractionError() const { return FExtractionError; }
  void SetOperationSuccess(TVazCompressionOperationSuccess Value) { FOperationSuccess = Value; }
  TVazCompressionItemProperties ValidProperties() const { return FValidProperties; }
  TVazCompressionItemProperties ModifiedProperties() const { return FModifiedProperties; }
  void SetModifiedProperties(TVazCompressionItemProperties Value) { FModifiedProperties = Value; }
  uint32_t PackedIndex() const { return FPackedIndex; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value) { FSelected = Value; }

  // For the item loader that fills an item from a listed archive: it numbers the entry and
  // starts from an empty set of valid properties.
  void SetPackedIndex(uint32_t Value) { FPackedIndex = Value; }
  void ClearValidProperties() { FValidProperties = {}; }

 protected:
  void MarkProperty(TVazCompressionItemProperty Property);
  void UnmarkProperty(TVazCompressionItemProperty Property);
  // Lets archive kind A choose the extraction target: the file name directly, the stream and
  // its owner through TakePreparedStream.
  template <class A>
  bool PrepareExtractionBy(int32_t Index);
  friend class TVazExtractionState;  // notes the target it worked out, or its refusal
  friend struct TVazListedItems;     // makes an item of a listed entry, and lets it hold its values
  // The stream an extraction handler left in the pair the item lent it: one it puts in place
  // of one the item had opened replaces that one (which is closed); one it puts in place of a
  // stream handed in leaves that one to the handler.
  void TakePreparedStream(TStream* Stream, bool Owns);
  // Lets go of the file being extracted (removed unless it was moved to its name).
  void DropExtractedFile();

  TVazCompressionArchive* FArchive;

 private:
  // The values given to the item (or loaded into it), each marked in Has; the others of a
  // listed item come from the archive's listed entries on demand. Allocated on first write.
  struct TOwnValues;
  // The file, stream and extraction state of an item added from a file, given a stream or
  // being extracted; freed when nothing is left in it.
  struct TWorkState;
  TOwnValues& Own();
  TWorkState& Work();
  void TrimWork();
  // The extraction state's steps on the work block.
  void NoteEngineTarget(std::string Target);
  TStream* KeepExtractedFile(std::unique_ptr<TVazExtractedFile> File);
  template <class T>
  T OwnNumber(TVazCompressionItemProperty Property, T TOwnValues::*Field) const;
  template <class T, class V>
  void SetOwnNumber(TVazCompressionItemProperty Property, T TOwnValues::*Field, V Value);
  std::string ListedText(int Field) const;
  std::string SharedText(TVazCompressionItemProperty Property, const std::string* TOwnValues::*Field) const;
  void SetSharedText(TVazCompressionItemProperty Property, const std::string* TOwnValues::*Field, std::string Value);
  std::string RareText(int Field) const;
  void SetRareText(int Field, std::string Value);

  // A listing holds one item per entry: what every item has is kept here, in a few words.
  std::unique_ptr<TOwnValues> FOwn;
  std::unique_ptr<TWorkState> FWork;
  TVazCompressionItemProperties FValidProperties;
  TVazCompressionItemProperties FModifiedProperties;
  uint32_t FPackedIndex = kVazNoPackedIndex;
  int32_t FExtractionError = 0;
  bool FOwnsHandedIn : 1 = false;  // OwnsStream while no stream is handed in
  bool FSelected : 1 = false;
  bool FListed : 1 = false;  // reads what it was not given from the archive's listed entries
  bool FListedDirectory : 1 = false;  // the listed entry is a folder
  bool FListedHardLink : 1 = false;   // the listed entry is another name of a file before it
  TVazCompressionOperationSuccess FOperationSuccess = osNoOperation;
  TVazExtractionRefusal FExtractionRefusal = erNone;
};

// An item factory: what an archive's ItemClassType answers.
using TVazCompressionItemClass = std::unique_ptr<TVazCompressionItem> (*)(TVazCompressionArchive* Archive);

template <class TItem>
std::unique_ptr<TVazCompressionItem> CreateItemOf(TVazCompressionArchive* Archive) {
  return std::make_unique<TItem>(Archive);
}

}  // namespace vaz
