#pragma once
// The two blocks an item allocates only when it needs them: the values it was given, and the
// state of its file, stream and extraction. Private to the engine.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <vazarchive/model/CompressionItem.h>
#include "ExtractedFile.h"
#include "FileAttributes.h"
#include "ListedItems.h"

namespace vaz {

// The bit of a property (or kVazHardLinkField) in the masks of the values an item holds.
constexpr uint32_t ItemFieldBit(int Field) { return 1u << Field; }

struct TVazCompressionItem::TOwnValues {
  uint32_t Has = 0;     // bit n: property n (kVazHardLinkField: the hard link) is held here
  uint32_t Loaded = 0;  // of those, the ones copied from the listed entry for an extraction
  TVazItemText PackedName;
  const std::string* HostOS = nullptr;
  const std::string* Method = nullptr;
  const std::string* User = nullptr;
  const std::string* Group = nullptr;
  // The texts most entries leave empty, allocated only when one of them gets a value.
  struct TRare {
    std::string Comment;
    std::string HostFS;
    std::string Link;
    std::string HardLink;
    std::string PackedExtension;
    // The shared texts of an item without an archive to keep them.
    std::string OwnHostOS, OwnMethod, OwnUser, OwnGroup;
    // Of an added file with several names, so that the others can be stored as links to it.
    std::optional<std::pair<uint64_t, uint64_t>> Identity;
  };
  std::unique_ptr<TRare> Rare;
  int64_t PackedSize = 0;
  int64_t FileSize = 0;
  TFileTime CreationTime = 0;
  TFileTime LastAccessTime = 0;
  TFileTime LastWriteTime = 0;
  uint32_t Attributes = 0;
  uint32_t CRC = 0;
  uint32_t PosixAttrib = 0;
  bool Encrypted = false;

  static std::string TRare::*RareField(int Field) {
    switch (Field) {
      case ipComment: return &TRare::Comment;
      case ipHostFS: return &TRare::HostFS;
      case ipLink: return &TRare::Link;
      case ipPackedExtension: return &TRare::PackedExtension;
      case ipHostOS: return &TRare::OwnHostOS;
      case ipMethod: return &TRare::OwnMethod;
      case ipUser: return &TRare::OwnUser;
      case ipGroup: return &TRare::OwnGroup;
      default: return &TRare::HardLink;
    }
  }
  const std::string& RareText(int Field) const {
    static const std::string empty;
    return Rare ? (*Rare).*RareField(Field) : empty;
  }
};

struct TVazCompressionItem::TWorkState {
  TVazStreamHolder Stream;                // handed in: SetStream, AddFile, an extraction's target
  std::unique_ptr<TStream> FileStream;    // opened by the item on FileName, when none was handed in
  std::string FileName;
  std::unique_ptr<TVazExtractedFile> Extracted;  // while the engine writes the item itself
  uint32_t OwnerId = 0;
  uint32_t GroupId = 0;
  bool HasOwnerIds = false;
  TVazItemText EngineTarget;  // the target the running extraction worked out, if FileName holds it

  bool Empty() const { return !Stream && !FileStream && FileName.empty() && !Extracted && !HasOwnerIds; }
};

// A value is the item's own when it was given one, else the listed entry's, else none.
template <class T>
inline T TVazCompressionItem::OwnNumber(TVazCompressionItemProperty Property, T TOwnValues::*Field) const {
  if (FOwn && (FOwn->Has & ItemFieldBit(Property))) return (*FOwn).*Field;
  // What the entry does not have is 0, as in an item filled from it.
  TVazListedEntries* listed = FListed && FValidProperties.Contains(Property) ? FArchive->ListedEntries() : nullptr;
  if (!listed) return T{};
  const int64_t value = listed->Number(FPackedIndex, Property);
  // The entry's attributes as it stores them; whether it is a folder was learnt with the listing.
  if (Property == ipAttributes)
    return static_cast<T>(FListedDirectory ? (value | faDirectory) : (value & ~int64_t{faDirectory}));
  return static_cast<T>(value);
}

}  // namespace vaz
