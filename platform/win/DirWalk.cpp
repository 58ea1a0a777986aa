// Folder listing through FindFirstFileExW. A reparse point (a symbolic link or a junction) is
// listed as a link and never entered by the walk.
#include "DirWalk.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "FileAttributes.h"
#include "FileUtils.h"
#include "PathNames.h"
#include "WinText.h"

namespace vaz {

namespace {

// Matches exactly "." and "..": in "..." the third character is not the terminator, so it stays an
// ordinary name. Each test reads on only after a dot, so a short name is never read past its end.
bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

bool ListEntries(const std::string& dir, const std::function<void(const TFindEntry&)>& onEntry) {
  const std::wstring pattern = WidePath(IncludeTrailingPathDelimiter(dir.empty() ? "." : dir)) + L"*";
  WIN32_FIND_DATAW data{};
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return FailWithLastError();
  do {
    // continue still runs the loop condition, so the search moves on to the next entry.
    if (IsDotEntry(data.cFileName)) continue;
    TFindEntry found;
    found.Name = Utf8Text(data.cFileName);
    found.IsSymlink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    found.Attributes = data.dwFileAttributes & (faReadOnly | faHidden | faSysFile | faDirectory | faArchive);
    onEntry(found);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return true;
}

}  // namespace

bool EnumerateFolder(const std::string& dir, const std::function<void(const TFindEntry&)>& onEntry) {
  return ListEntries(dir, onEntry);
}

void WalkDirectoryTree(const std::string& root, const std::function<void(const std::string&)>& onDirectory) {
  std::string start = CanonicalPath(root);
  start = start.empty() ? "./" : IncludeTrailingPathDelimiter(start);
  std::vector<std::string> pending{start};
  while (!pending.empty()) {
    const std::string dir = std::move(pending.back());
    pending.pop_back();
    if (!DirectoryExists(dir)) continue;
    std::vector<std::string> subdirs;
    bool listed = false;
    bool visited = false;
    listed = ListEntries(dir, [&](const TFindEntry& entry) {
      // The folder is reported at its first entry, so it comes before its subfolders. An empty one
      // is reported after the listing instead, and one that cannot be listed is not reported.
      if (!visited) onDirectory(dir), visited = true;
      if ((entry.Attributes & faDirectory) && !entry.IsSymlink) subdirs.push_back(dir + entry.Name + '/');
    });
    if (listed && !visited) onDirectory(dir);
    // The stack gives back its last item first, so pushing in reverse keeps the listing order: a/
    // and b/ go in as b/, a/, and a/ with the folders below it is walked before b/.
    std::move(subdirs.rbegin(), subdirs.rend(), std::back_inserter(pending));
  }
}

}  // namespace vaz
