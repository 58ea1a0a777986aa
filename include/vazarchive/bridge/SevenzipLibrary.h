#pragma once
// Where the engine finds the 7-Zip library (7z.so), which it loads on first need.
#include <string>

#include <vazarchive/Export.h>

namespace vaz {

// The library to load instead of searching for one: this path, else the environment variable
// VAZARCHIVE_7Z_LIBRARY. Empty (the default) searches the program's folder, the dynamic
// loader's path and the package locations (/usr/lib/p7zip/7z.so, /usr/lib/7zip/7z.so). A
// named library is the only one tried. Call it before the first archive needs the library;
// once loaded, the library stays for the process. The error "Sevenzip: Failed to load 7z.dll"
// lists every path tried and why it failed.
VAZ_API void SetSevenzipLibraryLocation(const std::string& Path);

}  // namespace vaz
