#include "DirWalk.h"

#include "FileAttributes.h"
#include "PathNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace vaz {

namespace {

struct TDirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using TDirHandle = std::unique_ptr<DIR, TDirCloser>;

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

void ListEntries(DIR* dir, const std::string& prefix,
                 const std::function<void(const TFindEntry&)>& onEntry) {
  while (dirent* entry = ::readdir(dir)) {
    if (IsDotEntry(entry->d_name)) continue;
    TFindEntry found;
    found.Name = entry->d_name;
    // The listing tells files and folders apart itself; only links, and entries of file
    // systems that do not tell, are looked at. Adding a tree then costs one look per file,
    // the item's own.
    if (entry->d_type == DT_REG || entry->d_type == DT_DIR) {
      found.Attributes = AttributesFromMode(entry->d_type == DT_DIR ? S_IFDIR | 0700 : S_IFREG | 0600);
      found.KindOnly = true;
      onEntry(found);
      continue;
    }
    const std::string path = prefix + found.Name;
    struct stat st {};
    const bool linkChecked = ::lstat(path.c_str(), &st) == 0;
    found.IsSymlink = linkChecked && S_ISLNK(st.st_mode);
    // A dangling link keeps the link's own mode and thus counts as a plain entry.
    if (found.IsSymlink) {
      struct stat target {};
      if (::stat(path.c_str(), &target) == 0) st = target;
    }
    found.Attributes = linkChecked ? AttributesFromMode(st.st_mode) : faArchive;
    onEntry(found);
  }
}

}  // namespace

bool EnumerateFolder(const std::string& dir, const std::function<void(const TFindEntry&)>& onEntry) {
  TDirHandle handle(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!handle) return false;
  ListEntries(handle.get(), dir.empty() ? std::string() : IncludeTrailingPathDelimiter(dir), onEntry);
  return true;
}

void WalkDirectoryTree(const std::string& root,
                       const std::function<void(const std::string&)>& onDirectory) {
  std::string start = CanonicalPath(root);
  start = start.empty() ? "./" : IncludeTrailingPathDelimiter(start);
  // An explicit stack: trees may be deeper than the call stack allows.
  std::vector<std::string> pending{start};
  while (!pending.empty()) {
    const std::string dir = std::move(pending.back());
    pending.pop_back();
    TDirHandle handle(::opendir(dir.c_str()));
    if (!handle) continue;
    onDirectory(dir);
    std::vector<std::string> subdirs;
    ListEntries(handle.get(), dir, [&](const TFindEntry& entry) {
      // Links are not followed into: one pointing back up the tree would never end.
      if ((entry.Attributes & faDirectory) && !entry.IsSymlink) subdirs.push_back(dir + entry.Name + '/');
    });
    handle.reset();
    std::move(subdirs.rbegin(), subdirs.rend(), std::back_inserter(pending));
  }
}

}  // namespace vaz
