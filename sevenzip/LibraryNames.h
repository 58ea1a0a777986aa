#pragma once
// Item names at the library border. The engine separates folders with '/' everywhere; the
// library takes and gives names with its system's separator, which on Windows is '\'.
#include <algorithm>
#include <string>

namespace vaz {

#ifdef _WIN32
inline constexpr char kLibraryPathSeparator = '\\';
#else
inline constexpr char kLibraryPathSeparator = '/';
#endif

inline std::string NameFromLibrary(std::string Name) {
  if constexpr (kLibraryPathSeparator != '/') std::replace(Name.begin(), Name.end(), kLibraryPathSeparator, '/');
  return Name;
}

inline std::string NameForLibrary(std::string Name) {
  if constexpr (kLibraryPathSeparator != '/') std::replace(Name.begin(), Name.end(), '/', kLibraryPathSeparator);
  return Name;
}

}  // namespace vaz
