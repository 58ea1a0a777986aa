#pragma once
// Where the window's archives go: "Temp" beside the program when its folder can be written (a
// build, a portable copy), else "arcmaker/Temp" in the user's documents folder, as for a
// program installed into a system folder.
#include <string>

namespace vaz {

std::string DefaultOutputFolder();

// The user's documents folder as the desktop names it (XDG_DOCUMENTS_DIR in user-dirs.dirs),
// else the home folder.
std::string UserDocumentsFolder();

// The home folder: $HOME, else the user database's entry.
std::string HomeFolder();

// Empty when the folder exists and this process may create files in it, else the reason.
std::string FolderWriteProblem(const std::string& folder);

}  // namespace vaz
