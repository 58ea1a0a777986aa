#pragma once
// The branch for writing archives: collects files (by name or stream) and directories, names
// them inside the archive, applies the duplicate policy, and refuses changes while writing.
// Writing itself (Compress) is the bridge's.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/model/CompressionArchive.h"
#include "platform/CaseFold.h"
#include "platform/DirWalk.h"

namespace vaz {

enum TVazCompressionDuplicateCheck : uint8_t { dcNone, dcExisting, dcAll };
enum TVazCompressionDuplicateAction : uint8_t { daOverwrite, daError, daSkip };

// The packed-name index: names compared ignoring case, each with the item it belongs to.
// Ordered, so lookups and inserts stay logarithmic for large archives.
using TVazPackedNameIndex = std::map<std::string, TVazCompressionItem*, TextLess>;

class TVazCompressArchive : public TVazCompressionArchive {
  VAZ_ARCHIVE_CLASS(TVazCompressArchive)
  TVazCompressArchive* AsCompressArchive() override { return this; }

  // Packed names of the directories found by the walk are given without a trailing '/', and
  // without a leading one (a name found below a directory added with an empty packed name).
  virtual int32_t AddDirectory(const std::string& PackedName, const std::string& DirName, bool RecurseIntoDir,
                               bool AddFilesInDir);
  virtual int32_t AddFile(const std::string& PackedName, const std::string& FileName);
  // The item takes the stream when AOwnsStream (also when it is refused). A null stream is
  // refused with EArgumentException.
  virtual int32_t AddFile(const std::string& PackedName, TStream* AStream, bool AOwnsStream);
  virtual void Compress();

  // "Operation is not supported while compressing" while Compress runs.
  void GuardNotCompressing() const;
  bool Compressing() const { return FCompressing.load(); }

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

  std::string FBaseRelName;
  std::string FBaseDirName;
  bool FAddFilesInDir = false;
  TVazCompressionDuplicateAction FDuplicateAction = daOverwrite;
  TVazCompressionDuplicateCheck FDuplicateCheck = dcNone;
  std::atomic<bool> FCompressing{false};
  std::optional<TVazPackedNameIndex> FPackedNames;
};

// "The file %s already exists in the archive"
std::string DuplicateNameMessage(const std::string& PackedName);

}  // namespace vaz
