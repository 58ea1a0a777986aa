#pragma once
// How a path of the command line is named inside the archive, as the 7z command names it.
#include <string>

namespace vaz::cli {

// "." or a path ending in "/.": the folder's contents go to the top of the archive.
bool AddsContentsOnly(const std::string& path);

// A relative path is kept as given, without "." components, doubled or trailing slashes; an
// absolute path, or one that climbs with "..", keeps only its last component.
std::string StoredName(const std::string& path);

// What the stored names of the files found below a folder start with: "dir/" for a relative
// folder, nothing for "." or for a folder given by an absolute path or one that climbs.
std::string StoredFolderPrefix(const std::string& folder);

}  // namespace vaz::cli
