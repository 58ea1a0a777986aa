#pragma once
// Writes a small archive through a format class, for the tests that look at the result with
// the `7z` command or read it back.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FormatTestSupport.h"
#include <vazarchive/formats/FormatCatalogue.h>

namespace vaz::formats_test {

// Packed name and content of each file.
using TFileSet = std::vector<std::pair<std::string, std::string>>;

// Text that compresses well but not to nothing: numbered lines.
inline std::string CompressibleText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i * 7919 % 10007) + " of the sample text\n";
  return text;
}

inline const TFileSet& SampleFiles() {
  static const TFileSet files = {
      {"a.txt", "hello\n"}, {"sub/b.txt", "world\n"}, {"big.txt", CompressibleText(20000)}};
  return files;
}

// Writes Files below src/ of the test's folder and packs them into Archive (which must be new)
// with Class; Setup may change settings first.
template <class TClass>
void BuildArchive(const TClass& Class, const std::string& Archive, const TempFolderTest& Folder, const TFileSet& Files,
                  const std::function<void(TVazCompressArchive&)>& Setup = {}) {
  auto archive = Class.Create(Archive, 0, false);
  if (Setup) Setup(*archive);
  for (const auto& [name, content] : Files) {
    Folder.WriteText("src/" + name, content);
    archive->AddFile(name, Folder.Path("src/" + name));
  }
  archive->Compress();
}

}  // namespace vaz::formats_test
