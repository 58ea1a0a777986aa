/*
 * Picks a folder for output and explains why a folder cannot be written. The choice falls from the
 * program's own folder to the documents folder named in the desktop's settings, then to the home
 * folder. No folder is created here.
 */
#include "arcmaker/OutputFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "FileUtils.h"
#include "PathNames.h"

namespace vaz {

namespace {

// Tests with the effective user's rights; a failure leaves its cause in errno, which
// FolderWriteProblem reads straight afterwards.
bool CanWrite(const std::string& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A value of user-dirs.dirs: "$HOME/Documents" or "/absolute/path", in double quotes, as the
// desktop's own tool writes it; anything else is not taken.
std::string UserDirValue(std::string value, const std::string& home) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
  value = value.substr(1, value.size() - 2);
  if (value.rfind("$HOME", 0) == 0) {
    const std::string rest = value.substr(5);
    // With home /home/u, "$HOME/Docs" becomes /home/u/Docs, while "$HOMEWORK" is refused here.
    if (!rest.empty() && rest.front() != '/') return {};
    value = home + rest;
  }
  if (value.empty() || value.front() != '/') return {};
  return ExcludeTrailingPathDelimiter(value);
}

}  // namespace

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return ExcludeTrailingPathDelimiter(home);
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::string UserDocumentsFolder() {
  const std::string home = HomeFolder();
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::string config = configHome && *configHome == '/' ? std::string(configHome) : home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string documents;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  // A later matching line replaces an earlier one, even when its own value is refused and leaves
  // documents empty.
  for (std::string line; std::getline(dirs, line);)
    if (line.rfind(key, 0) == 0) documents = UserDirValue(line.substr(key.size()), home);
  return documents.empty() ? home : documents;
}

std::string DefaultOutputFolder() {
  const std::string beside = ProgramDir() + "/Temp";
  // An existing Temp must itself be writable; only when it is absent does the program's folder
  // decide.
  if (DirectoryExists(beside) ? CanWrite(beside) : CanWrite(ProgramDir())) return beside;
  return UserDocumentsFolder() + "/arcmaker/Temp";
}

std::string FolderWriteProblem(const std::string& folder) {
  if (DirectoryExists(folder)) return CanWrite(folder) ? std::string() : std::strerror(errno);
  // A folder that could not be made: the reason lies with the nearest part of its path.
  std::string parent = ExcludeTrailingPathDelimiter(folder);
  // For /a/b/c with only /a present, this tries /a/b and stops at /a; a plain file on the way
  // stops it too.
  do {
    parent = ExtractFileDir(parent);
  } while (parent.size() > 1 && !DirectoryExists(parent) && !FileExists(parent));
  const std::string nearest = parent.empty() ? std::string(".") : parent;
  if (!DirectoryExists(nearest)) return std::strerror(ENOTDIR);
  return std::strerror(CanWrite(nearest) ? ENOENT : errno);
}

}  // namespace vaz
