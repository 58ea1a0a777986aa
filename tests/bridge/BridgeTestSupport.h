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
