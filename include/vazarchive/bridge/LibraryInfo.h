#pragma once
// What programs may show of the 7-Zip library the engine drives (a --version line), without
// reaching into the binding below the engine.
#include <string>

#include <vazarchive/Export.h>

namespace vaz {

// The 7-Zip library the engine loaded, or why none loaded.
struct VAZ_API TVazSevenzipLibraryInfo {
  bool Loaded = false;
  std::string Version;    // "26.02"; empty when the library reports none
  std::string Path;       // the file it was loaded from
  std::string LoadError;  // each place tried and why it failed, when not loaded
};

// Loads the library when it is not loaded yet.
VAZ_API TVazSevenzipLibraryInfo SevenzipLibraryInfo();

}  // namespace vaz
