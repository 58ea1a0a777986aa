#pragma once
// File and folder operations, and the names that depend on what is on disk or where the
// process runs. The text of paths alone is PathNames.h's.
#include <cstdint>
#include <string>
#include <string_view>

namespace vaz {

// Links are followed unless said otherwise.
[[nodiscard]] bool FileExists(const std::string& fileName);  // a non-directory
// Whether this process may open the file for reading.
[[nodiscard]] bool CanReadFile(const std::string& fileName);
// The user whose permissions this process's file access is checked with (the real user id,
// as CanReadFile weighs them); a value no owner id has where the system has no such numbers.
[[nodiscard]] uint32_t CallerUserId();
[[nodiscard]] bool DirectoryExists(const std::string& dir);
[[nodiscard]] bool IsSymbolicLink(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
[[nodiscard]] bool ForceDirectories(const std::string& dir);
// unlink: a link to a folder loses the link only.
[[nodiscard]] bool DeleteFile(const std::string& fileName);
[[nodiscard]] bool RemoveDir(const std::string& dir);
// Never replaces an existing target.
[[nodiscard]] bool RenameFile(const std::string& from, const std::string& to);
// Replaces the target; across file systems copies beside the target first, so a failure
// leaves the target as it was.
[[nodiscard]] bool MoveFileReplace(const std::string& from, const std::string& to);
[[nodiscard]] bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// A second name for an existing file (a hard link; a link itself is not followed); never
// replaces an existing name. false with errno set on failure.
[[nodiscard]] bool LinkFile(const std::string& existing, const std::string& newName);
// Makes the folder's entries (files created, moved or deleted in it) last: fsync of the folder.
// false with errno set on failure.
[[nodiscard]] bool FlushDirectory(const std::string& dir);

// Absolute (from the working folder) and canonical.
std::string ExpandFileName(std::string_view fileName);

// stem+ext if no such file exists, else stem+"1"+ext, stem+"2"+ext, ... the first free one;
// numbered: stem+ext itself is not tried.
std::string FreeFileName(const std::string& stem, const std::string& ext, bool numbered = false);

std::string ProgramFileName();
std::string ProgramDir();  // no trailing '/'

}  // namespace vaz
