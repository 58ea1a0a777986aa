#pragma once
// File operations and path text routines ('/' delimiter, no drive letters).
#include <string>
#include <string_view>

namespace vaz {

// --- files and folders (links followed unless said otherwise) ---
bool FileExists(const std::string& fileName);  // a non-directory
// Whether this process may open the file for reading.
bool CanReadFile(const std::string& fileName);
bool DirectoryExists(const std::string& dir);
bool IsSymbolicLink(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& dir);
// unlink: a link to a folder loses the link only.
bool DeleteFile(const std::string& fileName);
bool RemoveDir(const std::string& dir);
// Never replaces an existing target.
bool RenameFile(const std::string& from, const std::string& to);
// Replaces the target; across file systems copies beside the target first, so a failure
// leaves the target as it was.
bool MoveFileReplace(const std::string& from, const std::string& to);
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// A second name for an existing file (a hard link; a link itself is not followed); never
// replaces an existing name. false with errno set on failure.
bool LinkFile(const std::string& existing, const std::string& newName);
// Makes the folder's entries (files created, moved or deleted in it) last: fsync of the folder.
// false with errno set on failure.
bool FlushDirectory(const std::string& dir);

// --- path text ---
std::string IncludeTrailingPathDelimiter(std::string_view path);
// Keeps a lone "/".
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExtractFilePath(std::string_view fileName);  // folder with trailing '/'
std::string ExtractFileDir(std::string_view fileName);   // folder without it
std::string ExtractFileName(std::string_view fileName);
// From the last '.' of the last component on, dot included; "" when none.
std::string ExtractFileExt(std::string_view fileName);
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
// Absolute (from the working folder) and canonical.
std::string ExpandFileName(std::string_view fileName);
// Lexical: "." dropped, ".." removes the component before it (a leading ".." stays),
// leading and trailing '/' kept.
std::string CanonicalPath(std::string_view path);
// Path from the folder baseName to destName; "." when they are the same.
std::string ExtractRelativePath(const std::string& baseName, const std::string& destName);

// stem+ext if no such file exists, else stem+"1"+ext, stem+"2"+ext, ... the first free one;
// numbered: stem+ext itself is not tried.
std::string FreeFileName(const std::string& stem, const std::string& ext, bool numbered = false);

std::string ProgramFileName();
std::string ProgramDir();  // no trailing '/'

// Spaces and control characters off both ends.
std::string TrimBlanks(std::string_view text);

}  // namespace vaz
