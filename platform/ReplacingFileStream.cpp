#include "ReplacingFileStream.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "PosixIo.h"

namespace vaz {

namespace {

// Hidden, short (a target's own name may take all of NAME_MAX) and unlikely to be met: a
// per-process random part and a counter, so that threads and processes do not collide.
std::string TemporaryCandidate() {
  static const uint64_t seed = std::random_device{}() ^ (static_cast<uint64_t>(::getpid()) << 32);
  static std::atomic<uint64_t> counter{0};
  uint64_t value = seed + 0x9E3779B97F4A7C15ull * ++counter;
  std::string name = ".vaz-";
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  for (int i = 0; i < 12; ++i, value >>= 5) name += kDigits[value & 31];
  return name + ".tmp";
}

}  // namespace

TReplacingFileStream::TReplacingFileStream(TFolderRef Folder, std::string Name, const std::string& ShownName,
                                           std::string TempName, int Handle)
    : TFileStream(ShownName, Handle, true),
      FFolder(std::move(Folder)),
      FName(std::move(Name)),
      FTemporaryName(std::move(TempName)) {}

std::unique_ptr<TReplacingFileStream> TReplacingFileStream::Create(TFolderRef Folder, std::string Name,
                                                                   const std::string& ShownName, int& Error) {
  Error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TemporaryCandidate();
    const int fd = OpenAtRetrying(Folder->Handle(), temp.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR, 0600);
    if (fd >= 0)
      return std::unique_ptr<TReplacingFileStream>(
          new TReplacingFileStream(std::move(Folder), std::move(Name), ShownName, std::move(temp), fd));
    if (errno != EEXIST) {
      Error = errno;
      return nullptr;
    }
  }
  Error = EEXIST;
  return nullptr;
}

TReplacingFileStream::~TReplacingFileStream() {
  if (!FCommitted) ::unlinkat(FFolder->Handle(), FTemporaryName.c_str(), 0);
}

namespace {

int MoveInPlace(int Folder, const std::string& From, const std::string& To, bool Replace) {
  const int moved = Replace ? ::renameat(Folder, From.c_str(), Folder, To.c_str())
                            : ::renameat2(Folder, From.c_str(), Folder, To.c_str(), RENAME_NOREPLACE);
  return moved == 0 ? 0 : errno;
}

// Makes an entry under a fresh temporary name with Make (0 or errno, EEXIST tries another),
// then moves it to Name; the temporary entry goes when anything fails.
// SameFile: the entry may be another name of what Name already is, and rename(2) does nothing
// at all for two names of one file; the temporary name then still has to go.
template <class F>
int PlaceEntry(int Folder, const std::string& Name, bool Replace, bool SameFile, F&& Make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TemporaryCandidate();
    const int made = Make(temp);
    if (made == EEXIST) continue;
    if (made != 0) return made;
    const int moved = MoveInPlace(Folder, temp, Name, Replace);
    if (moved != 0 || SameFile) ::unlinkat(Folder, temp.c_str(), 0);
    return moved;
  }
  return EEXIST;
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

int TReplacingFileStream::Commit(mode_t Mode, const timespec* Times, bool Replace) {
  const int fd = Descriptor();
  if (::fchmod(fd, Mode) != 0) return errno;
  if (Times && ::futimens(fd, Times) != 0) return errno;
  const int moved = MoveInPlace(FFolder->Handle(), FTemporaryName, FName, Replace);
  FCommitted = moved == 0;
  return moved;
}

}  // namespace vaz
