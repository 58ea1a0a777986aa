#pragma once
// What the bridge tests share beside the common temp folder and command runner: the `7z`
// command's listing, files below a folder, test contents and archives made from the real
// format classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "TempFolder.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/model/CompressionItem.h>

namespace vaz::test {

// "Path = " and "Size = " of every entry `7z l -slt` lists (the archive itself excluded); an
// entry without a path (bzip2 keeps none) is listed under "".
inline std::map<std::string, std::string> PeerListing(const std::string& Archive, const std::string& Switches = "") {
  const TCommandResult listed = RunCommand("7z l -slt " + Switches + " " + Quote(Archive));
  std::map<std::string, std::string> entries;
  const size_t start = listed.Output.find("----------");
  std::string path;
  size_t pos = start == std::string::npos ? listed.Output.size() : start;
  while (pos < listed.Output.size()) {
    const size_t end = listed.Output.find('\n', pos);
    const std::string line = listed.Output.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? listed.Output.size() : end + 1;
    if (line.empty()) path.clear();
    if (line.rfind("Path = ", 0) == 0) path = line.substr(7);
    if (line.rfind("Size = ", 0) == 0) entries[path] = line.substr(7);
  }
  return entries;
}

// A memory stream that counts its frees and keeps what it held when freed: whether the engine
// freed a stream handed to it, and what it had written into it.
class TNotedStream final : public TMemoryStream {
 public:
  TNotedStream(int& Frees, std::string& Held) : FFrees(Frees), FHeld(Held) {}
  ~TNotedStream() override {
    ++FFrees;
    FHeld.assign(reinterpret_cast<const char*>(Memory()), static_cast<size_t>(GetSize()));
  }

 private:
  int& FFrees;
  std::string& FHeld;
};

// Everything an item tells of itself through its getters: two items that agree here cannot be
// told apart by a user.
struct TItemSnapshot {
  std::string PackedName, PackedExtension, FileName, Comment, HostOS, HostFS, User, Group, Method, Link, HardLink;
  int64_t PackedSize = 0, FileSize = 0;
  uint64_t CreationTime = 0, LastAccessTime = 0, LastWriteTime = 0;
  uint32_t Attributes = 0, CRC = 0, PosixAttrib = 0, Valid = 0, Modified = 0;
  bool Directory = false, Encrypted = false;
  friend bool operator==(const TItemSnapshot&, const TItemSnapshot&) = default;
  friend std::ostream& operator<<(std::ostream& Out, const TItemSnapshot& S) {
    return Out << S.PackedName << " ext=" << S.PackedExtension << " size=" << S.FileSize << "/" << S.PackedSize
               << " attr=" << S.Attributes << " mode=" << S.PosixAttrib << " times=" << S.CreationTime << ","
               << S.LastAccessTime << "," << S.LastWriteTime << " crc=" << S.CRC << " method=" << S.Method
               << " host=" << S.HostOS << "/" << S.HostFS << " owner=" << S.User << ":" << S.Group
               << " link=" << S.Link << " hard=" << S.HardLink << " comment=" << S.Comment << " file=" << S.FileName
               << " valid=" << S.Valid << " modified=" << S.Modified << " dir=" << S.Directory
               << " enc=" << S.Encrypted;
  }
};

inline TItemSnapshot Snapshot(const TVazCompressionItem& Item) {
  TItemSnapshot s;
  s.PackedName = Item.PackedName();
  s.PackedExtension = Item.PackedExtension();
  s.FileName = Item.FileName();
  s.Comment = Item.Comment();
  s.HostOS = Item.HostOS();
  s.HostFS = Item.HostFS();
  s.User = Item.User();
  s.Group = Item.Group();
  s.Method = Item.Method();
  s.Link = Item.Link();
  s.HardLink = Item.HardLink();
  s.PackedSize = Item.PackedSize();
  s.FileSize = Item.FileSize();
  s.CreationTime = Item.CreationTime();
  s.LastAccessTime = Item.LastAccessTime();
  s.LastWriteTime = Item.LastWriteTime();
  s.Attributes = Item.Attributes();
  s.CRC = Item.CRC();
  s.PosixAttrib = Item.PosixAttrib();
  s.Valid = Item.ValidProperties().Bits();
  s.Modified = Item.ModifiedProperties().Bits();
  s.Directory = Item.Directory();
  s.Encrypted = Item.Encrypted();
  return s;
}

// Helpers are public so that case tables can reach them.
class BridgeTest : public TempFolderTest {
 public:
  static std::string ReadFile(const std::string& FullPath) {
    std::ifstream in(FullPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every file below a folder of the test folder, by its path relative to that folder.
  std::map<std::string, std::string> FilesBelow(const std::string& Folder) const {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(Path(Folder))) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path(Folder)))
      if (entry.is_regular_file())
        files[std::filesystem::relative(entry.path(), Path(Folder)).string()] = ReadFile(entry.path().string());
    return files;
  }
  // Names in the test folder itself that end with ".tmp".
  std::vector<std::string> TmpFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir))
      if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
    return names;
  }
  TCommandResult Peer(const std::string& Arguments) const { return RunCommand("cd " + Quote(Dir) + " && 7z " + Arguments); }

  // A text of Size bytes that compresses a little, different for each Seed.
  static std::string Content(size_t Size, unsigned Seed = 1) {
    std::string text(Size, '\0');
    uint32_t x = Seed * 2654435761u + 1;
    for (size_t i = 0; i < Size; ++i) {
      x = x * 1103515245u + 12345u;
      text[i] = static_cast<char>('a' + (x >> 16) % 16);
    }
    return text;
  }

  template <class T>
  static std::unique_ptr<T> Open(const std::string& FileName) {
    return ClassOf<T>().Create(FileName, 0, false);
  }
};

}  // namespace vaz::test
