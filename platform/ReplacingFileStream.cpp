#include "ReplacingFileStream.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "PosixIo.h"
#include "TemporaryNames.h"

namespace vaz {

namespace {

int MoveInPlace(int Folder, const std::string& From, const std::string& To, bool Replace) {
  const int moved = Replace ? ::renameat(Folder, From.c_str(), Folder, To.c_str())
                            : ::renameat2(Folder, From.c_str(), Folder, To.c_str(), RENAME_NOREPLACE);
  return moved == 0 ? 0 : errno;
}

// The answers of a system or a file system that makes no unnamed files (some FUSE and older
// file systems; a kernel without O_TMPFILE opens the folder itself, which fails with EISDIR).
bool NoUnnamedFiles(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

// An unnamed file is given a name from its descriptor itself (AT_EMPTY_PATH) where the system
// lets its maker do so (Linux 6.10 and later, or CAP_DAC_READ_SEARCH), saving the walk through
// /proc; else through its entry under /proc, as any user may.
std::string DescriptorPath(int Descriptor) { return "/proc/self/fd/" + std::to_string(Descriptor); }

int LinkUnnamed(int Descriptor, const TFolderHandle& Folder, const std::string& Leaf) {
  using TByDescriptor = TFolderHandle::TNamingByDescriptor;
  const TByDescriptor known = Folder.NamingByDescriptor();
  if (known != TByDescriptor::nbNo) {
    if (::linkat(Descriptor, "", Folder.Handle(), Leaf.c_str(), AT_EMPTY_PATH) == 0) {
      if (known == TByDescriptor::nbUnknown) Folder.NoteNamingByDescriptor(true);
      return 0;
    }
    // Refused for want of the right (ENOENT, or EPERM from some filters): the /proc way is tried.
    if (errno != ENOENT && errno != EPERM) return errno;
    if (known == TByDescriptor::nbYes) return errno;
    Folder.NoteNamingByDescriptor(false);
  }
  return ::linkat(AT_FDCWD, DescriptorPath(Descriptor).c_str(), Folder.Handle(), Leaf.c_str(), AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

// The file is reachable under /proc (which may not be mounted): only then can it get a name.
bool Nameable(int Descriptor) {
  struct stat own {}, seen {};
  return ::fstat(Descriptor, &own) == 0 && ::stat(DescriptorPath(Descriptor).c_str(), &seen) == 0 &&
         own.st_dev == seen.st_dev && own.st_ino == seen.st_ino;
}

// A new file without a name in Folder, or -1 with errno set (EOPNOTSUPP, EISDIR or EINVAL
// where the folder takes none, or none could be named).
int OpenUnnamed(const TFolderHandle& Folder, mode_t Mode) {
  using TUnnamed = TFolderHandle::TUnnamedFiles;
  const TUnnamed known = Folder.UnnamedFiles();
  if (known == TUnnamed::ufNone) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = OpenAtRetrying(Folder.Handle(), ".", O_TMPFILE | O_RDWR, Mode);
  if (fd < 0) {
    if (NoUnnamedFiles(errno)) Folder.NoteUnnamedFiles(false);
    return -1;
  }
  if (known == TUnnamed::ufNameable) return fd;
  const bool nameable = Nameable(fd);
  Folder.NoteUnnamedFiles(nameable);
  if (nameable) return fd;
  ::close(fd);
  errno = EOPNOTSUPP;
  return -1;
}

// Whether files made in Folder take the mode asked for less the umask: not where the folder
// hands down a default access list, which takes the umask's place. Learnt once per folder.
bool TakesModeAsAsked(const TFolderHandle& Folder) {
  using TModes = TFolderHandle::TNewFileModes;
  if (const TModes known = Folder.NewFileModes(); known != TModes::nmUnknown) return known == TModes::nmAsAsked;
  const ssize_t size = ::getxattr(DescriptorPath(Folder.Handle()).c_str(), "system.posix_acl_default", nullptr, 0);
  // No list, or a file system that keeps none; anything else leaves the mode to Commit.
  const bool asAsked = size < 0 && (errno == ENODATA || errno == EOPNOTSUPP);
  Folder.NoteNewFileModes(asAsked);
  return asAsked;
}

}  // namespace

std::unique_ptr<TReplacingFileStream> TReplacingFileStream::Create(TFolderRef Folder, std::string Name,
                                                                   const std::string& ShownName, int& Error,
                                                                   mode_t Mode, bool UnnamedOnly) {
  Error = 0;
  const int folder = Folder->Handle();
  int fd = -1;
  std::string temp;
  if (FUnnamedAllowed) {
    fd = OpenUnnamed(*Folder, Mode);
    if (fd < 0 && !NoUnnamedFiles(errno)) Error = errno;
  }
  int modeMade = -1;
  if (fd >= 0 && TakesModeAsAsked(*Folder)) modeMade = static_cast<int>(Mode & 07777);
  if (fd < 0 && Error == 0) {
    if (UnnamedOnly) {
      Error = EOPNOTSUPP;
    } else {
      Error = MakeUnderTemporaryName(temp, [&](const std::string& candidate) {
        fd = OpenAtRetrying(folder, candidate.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR, Mode & 0600);
        return fd >= 0 ? 0 : errno;
      });
    }
  }
  if (Error != 0) return nullptr;
  return std::unique_ptr<TReplacingFileStream>(
      new TReplacingFileStream(std::move(Folder), std::move(Name), ShownName, std::move(temp), fd, modeMade));
}

TReplacingFileStream::~TReplacingFileStream() {
  if (!FCommitted && !FUnnamed) ::unlinkat(FFolder->Handle(), FTemporaryName.c_str(), 0);
}

int TReplacingFileStream::GiveName(const std::string& Leaf) {
  const int folder = FFolder->Handle();
  const int given = FUnnamed ? LinkUnnamed(Descriptor(), *FFolder, Leaf) : MoveInPlace(folder, FTemporaryName, Leaf, false);
  if (given != 0) return given;
  FTemporaryName = Leaf;
  FUnnamed = false;
  FCommitted = true;
  return 0;
}

namespace {

// Makes an entry under a fresh temporary name with Make (0 or errno, EEXIST tries another),
// then moves it to Name; the temporary entry goes when anything fails.
template <class F>
int PlaceEntry(int Folder, const std::string& Name, bool Replace, bool SameFile, F&& Make) {
  return PlaceUnderTemporaryName(
      Make, [&](const std::string& temp) { return MoveInPlace(Folder, temp, Name, Replace); },
      [&](const std::string& temp) { ::unlinkat(Folder, temp.c_str(), 0); }, SameFile);
}

}  // namespace

int PlaceSymbolicLink(const TFolderHandle& Folder, const std::string& Name, const std::string& Text,
                      const timespec* Times, bool Replace) {
  const int folder = Folder.Handle();
  return PlaceEntry(folder, Name, Replace, false, [&](const std::string& temp) {
    if (::symlinkat(Text.c_str(), folder, temp.c_str()) != 0) return errno;
    if (Times && ::utimensat(folder, temp.c_str(), Times, AT_SYMLINK_NOFOLLOW) != 0) {
      const int code = errno;
      ::unlinkat(folder, temp.c_str(), 0);
      return code;
    }
    return 0;
  });
}

int PlaceHardLink(const TFolderHandle& SourceFolder, const std::string& Source, const TFolderHandle& Folder,
                  const std::string& Name, bool Replace) {
  return PlaceEntry(Folder.Handle(), Name, Replace, true, [&](const std::string& temp) {
    return ::linkat(SourceFolder.Handle(), Source.c_str(), Folder.Handle(), temp.c_str(), 0) == 0 ? 0 : errno;
  });
}

int TReplacingFileStream::SetMode(mode_t Mode) { return ::fchmod(Descriptor(), Mode) == 0 ? 0 : errno; }

int TReplacingFileStream::Commit(mode_t Mode, const timespec* Times, bool Replace) {
  if (FModeMade != static_cast<int>(Mode & 07777))
    if (const int set = SetMode(Mode); set != 0) return set;
  const int fd = Descriptor();
  if (Times && ::futimens(fd, Times) != 0) return errno;
  const int folder = FFolder->Handle();
  int placed;
  if (!FUnnamed) {
    placed = MoveInPlace(folder, FTemporaryName, FName, Replace);
  } else if (!Replace) {
    // A link fails on any entry of that name, as the rename without replacing does.
    placed = LinkUnnamed(fd, *FFolder, FName);
  } else {
    // The temporary name lasts only from the link to the rename.
    placed = PlaceEntry(folder, FName, true, false,
                        [&](const std::string& temp) { return LinkUnnamed(fd, *FFolder, temp); });
  }
  FCommitted = placed == 0;
  return placed;
}

}  // namespace vaz
