/*
 * Reports whether the library loads, with its version and path if so and the load error if not.
 */
#include <vazarchive/bridge/LibraryInfo.h>

#include <cstdio>

#include "Library.h"

namespace vaz {

TVazSevenzipLibraryInfo SevenzipLibraryInfo() {
  TVazSevenzipLibraryInfo info;
  info.Loaded = LoadSevenzipLibrary();
  if (!info.Loaded) {
    info.LoadError = SevenzipLoadError();
    return info;
  }
  if (const uint32_t version = SevenzipModuleVersion()) {
    char text[16];
    // High half, then low half in at least two digits: 0x00050003 gives "5.03".
    std::snprintf(text, sizeof text, "%u.%02u", version >> 16, version & 0xFFFF);
    info.Version = text;
  }
  info.Path = SevenzipModulePath();
  return info;
}

}  // namespace vaz
