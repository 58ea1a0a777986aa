#include "FileUtils.h"

#include "PathNames.h"
#include "PosixIo.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vaz {

namespace {

bool CopyContents(int from, int to) {
  std::vector<char> block(64 * 1024);
  for (;;) {
    const ssize_t n = ReadFully(from, block.data(), block.size());
    if (n <= 0) return n == 0;
    if (WriteFully(to, block.data(), static_cast<size_t>(n)) != n) return false;
  }
}

// Copies contents, permission bits and times into an already created file.
bool CopyInto(int from, int to) {
  struct stat st {};
  if (::fstat(from, &st) != 0 || !CopyContents(from, to)) return false;
  // Set-id bits are not carried over, as a plain copy does not.
  ::fchmod(to, st.st_mode & 0777);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(to, times);
  return ::fsync(to) == 0 || errno == EINVAL;
}

}  // namespace

bool FileExists(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CanReadFile(const std::string& fileName) { return ::access(fileName.c_str(), R_OK) == 0; }

uint32_t CallerUserId() { return static_cast<uint32_t>(::getuid()); }

bool DirectoryExists(const std::string& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  const std::string path = ExcludeTrailingPathDelimiter(dir);
  // The usual case when extracting: the folder is there already, and one look replaces a
  // failing mkdir for each of its parents.
  if (DirectoryExists(path)) return true;
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    // Failures are not final here: a parent we may not create can still exist already.
    ::mkdir(path.substr(0, slash).c_str(), 0777);
    if (slash == std::string::npos) break;
  }
  return DirectoryExists(path);
}

bool DeleteFile(const std::string& fileName) { return ::unlink(fileName.c_str()) == 0; }

bool RemoveDir(const std::string& dir) { return ::rmdir(dir.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace flag: a hard link fails on an existing target too.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  return ::unlink(from.c_str()) == 0;
}

bool MoveFileReplace(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  if (!CopyFile(from, to, false)) return false;
  return ::unlink(from.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  const int source = OpenRetrying(from.c_str(), O_RDONLY);
  if (source < 0) return false;
  // Without failIfExists the copy goes to a fresh name beside the target and replaces it at
  // the end, so that a failed copy never leaves a damaged target.
  const std::string target = failIfExists ? to : FreeFileName(to, ".tmp");
  const int dest = OpenRetrying(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (dest < 0) {
    ::close(source);
    return false;
  }
  bool ok = CopyInto(source, dest);
  ::close(source);
  ok = (::close(dest) == 0) && ok;
  if (ok && !failIfExists) ok = ::rename(target.c_str(), to.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlink(target.c_str());
    errno = saved;
  }
  return ok;
}

bool LinkFile(const std::string& existing, const std::string& newName) {
  return ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, newName.c_str(), 0) == 0;
}

bool FlushDirectory(const std::string& dir) {
  const int handle = OpenRetrying(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (handle < 0) return false;
  int result;
  do {
    result = ::fsync(handle);
  } while (result != 0 && errno == EINTR);
  // Some file systems cannot flush a folder at all; they have nothing more to make last.
  const bool ok = result == 0 || errno == EINVAL;
  const int saved = errno;
  ::close(handle);
  errno = saved;
  return ok;
}

std::string FreeFileName(const std::string& stem, const std::string& ext, bool numbered) {
  std::string name = numbered ? stem + "1" + ext : stem + ext;
  struct stat st {};
  for (uint64_t k = numbered ? 2 : 1; ::lstat(name.c_str(), &st) == 0; ++k) name = stem + std::to_string(k) + ext;
  return name;
}

std::string ProgramFileName() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string ExpandFileName(std::string_view fileName) {
  if (!fileName.empty() && fileName.front() == '/') return CanonicalPath(fileName);
  char cwd[PATH_MAX];
  std::string full = getcwd(cwd, sizeof cwd) ? cwd : "/";
  full = IncludeTrailingPathDelimiter(full);
  full += fileName;
  return CanonicalPath(full);
}

std::string ProgramDir() { return ExtractFileDir(ProgramFileName()); }

}  // namespace vaz
