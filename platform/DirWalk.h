#pragma once
// Folder listing and the depth-first walk of a folder tree.
#include <cstdint>
#include <functional>
#include <string>

namespace vaz {

struct TFindEntry {
  std::string Name;
  uint32_t Attributes = 0;  // as QueryFileAttributes gives them, links followed (but see KindOnly)
  bool IsSymlink = false;
  // The listing named a plain file or a folder, which was not looked at: Attributes give the
  // kind (faDirectory, the file type in the mode) but not the permission bits or read-only flag.
  bool KindOnly = false;
};

// Entries in the order the file system lists them, "." and ".." skipped. A dangling link is a
// plain entry. False when the folder cannot be opened.
[[nodiscard]] bool EnumerateFolder(const std::string& dir, const std::function<void(const TFindEntry&)>& onEntry);

// Visits the root (canonical, trailing '/'), then depth first each subfolder before its own
// subfolders, siblings in listing order. Links to folders are not entered; unreadable
// folders are skipped.
void WalkDirectoryTree(const std::string& root,
                       const std::function<void(const std::string& dirWithTrailingSlash)>& onDirectory);

}  // namespace vaz
