#include "vazarc/StoredNames.h"

#include <vector>

namespace vaz::cli {

bool AddsContentsOnly(const std::string& path) {
  return path == "." || (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0);
}

std::string StoredName(const std::string& path) {
  std::vector<std::string> parts;
  bool climbs = false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") climbs = true;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty()) return "";
  if (climbs || path.front() == '/') return parts.back();
  std::string name = parts.front();
  for (size_t i = 1; i < parts.size(); ++i) name += "/" + parts[i];
  return name;
}

}  // namespace vaz::cli
