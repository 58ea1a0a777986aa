#pragma once
// The text of `l`: the table and the technical (-slt) form. Fed with plain entries rather than
// archive items, so the layout does not depend on how the engine stores a property.
#include <cstdint>
#include <optional>
#include "vazarc/TextOutput.h"
#include <string>

#include <vazarchive/platform/FileTime.h>

namespace vaz::cli {

struct TListEntry {
  std::string Path;
  bool Folder = false;
  int64_t Size = 0;
  std::optional<int64_t> PackedSize;
  std::optional<TFileTime> Modified;
  std::optional<uint32_t> Attributes;
  std::optional<uint32_t> CRC;
  bool Encrypted = false;
  std::string Method;
  // Shown only for the items that have them, as the 7z command does; texts escaped already.
  std::optional<uint32_t> Mode;  // POSIX mode with the file type
  std::string User;
  std::string Group;
  std::string SymbolicLink;
  std::string HardLink;
};

// "YYYY-MM-DD HH:MM:SS" in local time, as the 7z command shows times.
std::string FormatFileTime(TFileTime time);
// The five-column table flags: "D...A".
std::string FormatAttributeColumn(uint32_t attributes);
// Letters for the Windows bits, then the POSIX mode when the high half holds one: "A -rw-r--r--".
std::string FormatAttributes(uint32_t attributes);
std::string FormatCRC(std::optional<uint32_t> crc);

// Writes one entry at a time, so that a listing of many items holds no copy of them all.
class TListWriter {
 public:
  TListWriter(TTextOutput& out, bool technical);
  void Add(const TListEntry& entry);
  // The totals line of the table.
  void Finish();

 private:
  TTextOutput& FOut;
  bool FTechnical;
  int64_t FSize = 0, FPacked = 0, FFiles = 0, FFolders = 0;
  std::optional<TFileTime> FLatest;
};


}  // namespace vaz::cli
