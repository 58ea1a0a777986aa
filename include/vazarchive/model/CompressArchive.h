#pragma once
// The branch for writing archives: collects files (by name or stream) and directories, names
// them inside the archive, applies the duplicate policy, and refuses changes while writing.
// Writing itself (Compress) is the bridge's; the moving of finished volume files over their
// names, as one change that can be undone, is shared here by every class that writes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vazarchive/Export.h>
#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/platform/CaseFold.h>

namespace vaz {

// An entry found by the directory walk, the platform's.
struct TFindEntry;

// The file system steps of a replacement, each done by VolumeFileStep.
enum class TVazVolumeFileStep {
  vsKeepOld,         // a second name (From -> To) for an old volume, kept until the end
  vsMoveOldAside,    // the same where the file system has no second names: the old volume moved
  vsMoveIn,          // a temporary volume moved over its volume's name
  vsRemoveSurplus,   // an old volume beyond the new archive's last one removed (From)
  vsFlushDirectory,  // a folder's entries made lasting (From)
  vsRestore,         // undoing: a kept old volume moved back (From -> To)
  vsRemove,          // undoing or clearing up: a file removed (From)
};

enum TVazCompressionDuplicateCheck : uint8_t { dcNone, dcExisting, dcAll };
enum TVazCompressionDuplicateAction : uint8_t { daOverwrite, daError, daSkip };

// The packed-name index: names compared ignoring case, each with the item it belongs to.
// Ordered, so lookups and inserts stay logarithmic for large archives.
using TVazPackedNameIndex = std::map<std::string, TVazCompressionItem*, TextLess>;

// An archive being written: AddFile and AddDirectory collect the items, Compress writes them.
// A new archive that fails leaves no file. Errors: EFOpenError for a file that cannot be read,
// EVazCompressionError for a duplicate name (under daError) or a call while Compress runs.
class VAZ_API TVazCompressArchive : public TVazCompressionArchive {
  VAZ_ARCHIVE_CLASS(TVazCompressArchive)
  TVazCompressArchive* AsCompressArchive() override { return this; }

  // Packed names of the directories found by the walk are given without a trailing '/', and
  // without a leading one (a name found below a directory added with an empty packed name).
  // A directory given the empty packed name is the archive's root: it adds no item of its own,
  // only what it holds (-1 when RecurseIntoDir is false).
  virtual int32_t AddDirectory(const std::string& PackedName, const std::string& DirName, bool RecurseIntoDir,
                               bool AddFilesInDir);
  virtual int32_t AddFile(const std::string& PackedName, const std::string& FileName);
  // AddFile for a file that this process may read, and nothing (no index) for one it may not,
  // which would fail the archive when it is written: the file's owner is answered from the
  // mode the item was given, anyone else by asking the system (CanReadFile).
  std::optional<int32_t> AddReadableFile(const std::string& PackedName, const std::string& FileName);
  // The item takes the stream when OwnsStream (also when it is refused). A null stream is
  // refused with EArgumentException. A Sequential stream (a pipe) gives the item no size: the
  // library reads it once, to its end, when the archive is written.
  virtual int32_t AddFile(const std::string& PackedName, TStream* Stream, bool OwnsStream);
  virtual void Compress();
  // Writes the archive's one volume with Write instead of the library, for data already in the
  // format (parts compressed apart), and replaces an old file as Compress does: a file is
  // written beside its name and moved over it only when Write returns; it is removed when
  // Write raises.
  void WriteVolume(const std::function<void(TStream& Volume)>& Write);

  // "Operation is not supported while compressing" while Compress runs.
  void GuardNotCompressing() const;
  bool Compressing() const { return FCompressing.load(); }

  // Symbolic links among the files added are stored as links where the format holds them
  // (tar, zip, 7z, wim), as tar does; with FollowLinks what they lead to is stored instead.
  // Files with several names are stored once in tar, the other names as links to the first.
  bool FollowLinks() const { return FFollowLinks; }
  void SetFollowLinks(bool Value);
  bool StoresLinks() const;
  // The names of an owner and a group, looked up once per archive.
  const std::string& UserName(uint32_t Uid);
  const std::string& GroupName(uint32_t Gid);

  TVazCompressionDuplicateCheck DuplicateCheck() const { return FDuplicateCheck; }
  void SetDuplicateCheck(TVazCompressionDuplicateCheck Value) { FDuplicateCheck = Value; }
  TVazCompressionDuplicateAction DuplicateAction() const { return FDuplicateAction; }
  void SetDuplicateAction(TVazCompressionDuplicateAction Value) { FDuplicateAction = Value; }

  // --- for the items and the bridge ---
  // Adds an item already made and named, under the duplicate policy; the archive owns it from
  // the call on. The new index, or -1 when the item was dropped.
  int32_t AppendItem(std::unique_ptr<TVazCompressionItem> Item);
  // nullptr until the first AppendItem with a check; then kept current by item renames.
  TVazPackedNameIndex* PackedNames() { return FPackedNames ? &*FPackedNames : nullptr; }
  // The two steps of the directory walk.
  void AddFoundDirectory(const std::string& Directory);
  void AddFoundFile(const std::string& Directory, const TFindEntry& FoundEntry);

 protected:
  // Builds an item for AddFile/AddDirectory: made by ItemClassType, prepared by Prepare;
  // freed when Prepare raises.
  template <class F>
  std::unique_ptr<TVazCompressionItem> PrepareItem(F&& Prepare) {
    std::unique_ptr<TVazCompressionItem> item = CreateItem();
    Prepare(*item);
    return item;
  }
  // Drops the index entry that refers to the item.
  void ForgetItem(const TVazCompressionItem& Item) override;
  [[noreturn]] static void RaiseDuplicate(const std::string& PackedName);
  void BuildPackedNameIndex();
  void AddFilesOfDirectory(const std::string& DirName);

  // For the classes that write their volume files beside their names (WritesVolumesBeside;
  // on Linux such a file has no name while it is written): flushes them when they replace old
  // volumes, gives each unnamed one its temporary name, moves them over their names as one
  // change and forgets the temporary names; on failure removes them and raises
  // (EVazCompressionError with the reason for the move).
  void CommitVolumeFiles();
  // Whether a file is at the name of one of the volumes: an old archive that the new volumes
  // replace, which must not go before they are on the disk.
  bool ReplacesOldVolumes() const;
  // Closes the volume files written beside their names and removes them.
  void DiscardVolumeFiles();

  // One volume of a replacement: a new volume moving in over Dest, or (Src empty) an old
  // volume beyond the new archive's last one, which goes.
  struct TVolumeReplacement {
    TVazCompressionVolume* Volume;
    std::string Src;
    std::string Dest;
    // The old volume's second name until the end; empty when Dest held no old volume.
    std::string Kept = {};
    // The old volume was moved to Kept rather than given it as a second name.
    bool Aside = false;
    // Dest no longer holds the old volume.
    bool Changed = false;
    // Src was moved over Dest.
    bool MovedIn = false;
  };
  // The moves as one change: every old volume keeps a second name, the new ones move in, the
  // surplus old ones go, the folders of old volumes are flushed, and only then the second
  // names go. ""
  // when done, else the reason, with everything undone (the temporary files stay for the
  // caller to remove).
  std::string ReplaceVolumeFiles(std::vector<TVolumeReplacement>& Moves);
  // One file system step of a replacement; false with errno set when it failed. From and To
  // as the step describes.
  virtual bool VolumeFileStep(TVazVolumeFileStep Step, const std::string& From, const std::string& To);

  std::string FBaseRelName;
  std::string FBaseDirName;
  bool FAddFilesInDir = false;
  TVazCompressionDuplicateAction FDuplicateAction = daOverwrite;
  TVazCompressionDuplicateCheck FDuplicateCheck = dcNone;
  std::atomic<bool> FCompressing{false};
  std::optional<TVazPackedNameIndex> FPackedNames;
  bool FFollowLinks = false;
  std::map<std::pair<uint64_t, uint64_t>, std::string> FFirstNames;  // (device, inode) of files with several names
  std::map<uint32_t, std::string> FUserNames;
  std::map<uint32_t, std::string> FGroupNames;

 private:
  int32_t AddNamedFile(const std::string& PackedName, const std::string& FileName, bool OnlyReadable);
  // The user this process acts for, asked once.
  std::optional<uint32_t> FCallerId;
  void UndoVolumeFiles(std::vector<TVolumeReplacement>& Moves, std::string& Reason);
};

// "The file %s already exists in the archive"
VAZ_API std::string DuplicateNameMessage(const std::string& PackedName);

}  // namespace vaz
