#pragma once
// Path text routines: names taken apart and put together as text ('/' delimiter, no drive
// letters), without asking the file system.
#include <string>
#include <string_view>

namespace vaz {

std::string IncludeTrailingPathDelimiter(std::string_view path);
// Keeps a lone "/".
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExtractFilePath(std::string_view fileName);  // folder with trailing '/'
std::string ExtractFileDir(std::string_view fileName);   // folder without it
std::string ExtractFileName(std::string_view fileName);
// From the last '.' of the last component on, dot included; "" when none.
std::string ExtractFileExt(std::string_view fileName);
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
// Lexical: "." dropped, ".." removes the component before it (a leading ".." stays),
// leading and trailing '/' kept.
std::string CanonicalPath(std::string_view path);
// Path from the folder baseName to destName; "." when they are the same.
std::string ExtractRelativePath(const std::string& baseName, const std::string& destName);

// Spaces and control characters off both ends.
std::string TrimBlanks(std::string_view text);

}  // namespace vaz
