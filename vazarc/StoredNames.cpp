/*
 * Derives the name an item gets inside the archive from the text of its path alone, without
 * looking at the disk. One splitter cuts the path into components and decides whether all of it
 * may be kept. The two naming functions then join the components again or fall back, one to the
 * last component, the other to no prefix.
 */
#include "vazarc/StoredNames.h"

#include <vector>

namespace vaz::cli {

bool AddsContentsOnly(const std::string& path) {
  return path == "." || (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0);
}

namespace {

struct TPathParts {
  std::vector<std::string> Parts;  // without "." and empty components
  bool KeepsPath = true;           // relative, and no ".." in it
};

TPathParts PartsOf(const std::string& given) {
  TPathParts result;
#ifdef _WIN32
  // Windows names separate with '\' too, and a drive ("C:\x", "C:x") makes a name absolute.
  std::string path = given;
  for (char& c : path)
    if (c == '\\') c = '/';
  const bool drive = path.size() >= 2 && path[1] == ':';
  // The drive goes before the split: "C:\x\y" becomes "/x/y", with parts x and y.
  if (drive) path.erase(0, 2);
  result.KeepsPath = !drive && (path.empty() || path.front() != '/');
#else
  const std::string& path = given;
  result.KeepsPath = path.empty() || path.front() != '/';
#endif
  size_t start = 0;
  // For "a/" the last pass starts at size() and yields an empty part, which is dropped.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") result.KeepsPath = false;
    if (!part.empty() && part != ".") result.Parts.push_back(part);
    start = end + 1;
  }
  return result;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string name;
  for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
  return name;
}

}  // namespace

std::string StoredName(const std::string& path) {
  const TPathParts p = PartsOf(path);
  // "." and "/" leave no parts, and back() needs at least one.
  if (p.Parts.empty()) return "";
  return p.KeepsPath ? Joined(p.Parts) : p.Parts.back();
}

std::string StoredFolderPrefix(const std::string& folder) {
  const TPathParts p = PartsOf(folder);
  return p.KeepsPath && !p.Parts.empty() ? Joined(p.Parts) + "/" : "";
}

}  // namespace vaz::cli
