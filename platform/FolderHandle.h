#pragma once
// A folder held open by its descriptor, so that names in it are looked up from the folder
// itself and not through a path that another process could change in the meantime.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <ctime>

#include <memory>
#include <string>

namespace vaz {

class TFolderHandle {
 public:
  // Takes over handle, a descriptor of a folder (O_PATH is enough).
  explicit TFolderHandle(int handle) : FHandle(handle) {}
  // The same for a folder just made in madeIn: it is on that folder's file system and has the
  // permissions that folder hands down as its own, so what either learns below holds for both.
  TFolderHandle(int handle, std::shared_ptr<const TFolderHandle> madeIn);
  ~TFolderHandle();
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;

  int Handle() const { return FHandle; }

  // Whether files without a name made in the folder can be given one, once it is known: the
  // answer holds for the folder's file system and the process's /proc, so it is learnt once
  // per folder and not per file.
  enum class TUnnamedFiles : signed char { ufUnknown, ufNameable, ufNone };
  TUnnamedFiles UnnamedFiles() const { return FUnnamedFiles.load(std::memory_order_relaxed); }
  void NoteUnnamedFiles(bool nameable) const;

  // Whether the system names a file without a name from its descriptor alone (newer kernels
  // let the process that made it), or only through its entry under /proc, once it is known.
  enum class TNamingByDescriptor : signed char { nbUnknown, nbYes, nbNo };
  TNamingByDescriptor NamingByDescriptor() const { return FNamingByDescriptor.load(std::memory_order_relaxed); }
  void NoteNamingByDescriptor(bool works) const;

  // Whether a file made in the folder gets the mode it is made with less the umask, and no
  // permissions the folder hands down (a default access list) in its place, once it is known.
  enum class TNewFileModes : signed char { nmUnknown, nmAsAsked, nmHandedDown };
  TNewFileModes NewFileModes() const { return FNewFileModes.load(std::memory_order_relaxed); }
  void NoteNewFileModes(bool asAsked) const;

 private:
  int FHandle;
  const std::shared_ptr<const TFolderHandle> FMadeIn;  // told what this one learns
  mutable std::atomic<TUnnamedFiles> FUnnamedFiles{TUnnamedFiles::ufUnknown};
  mutable std::atomic<TNewFileModes> FNewFileModes{TNewFileModes::nmUnknown};
  mutable std::atomic<TNamingByDescriptor> FNamingByDescriptor{TNamingByDescriptor::nbUnknown};
};

inline TFolderHandle::TFolderHandle(int handle, std::shared_ptr<const TFolderHandle> madeIn)
    : FHandle(handle), FMadeIn(std::move(madeIn)) {
  if (!FMadeIn) return;
  FUnnamedFiles.store(FMadeIn->UnnamedFiles(), std::memory_order_relaxed);
  FNewFileModes.store(FMadeIn->NewFileModes(), std::memory_order_relaxed);
  FNamingByDescriptor.store(FMadeIn->NamingByDescriptor(), std::memory_order_relaxed);
}

inline void TFolderHandle::NoteUnnamedFiles(bool nameable) const {
  FUnnamedFiles.store(nameable ? TUnnamedFiles::ufNameable : TUnnamedFiles::ufNone, std::memory_order_relaxed);
  if (FMadeIn && FMadeIn->UnnamedFiles() == TUnnamedFiles::ufUnknown) FMadeIn->NoteUnnamedFiles(nameable);
}

inline void TFolderHandle::NoteNewFileModes(bool asAsked) const {
  FNewFileModes.store(asAsked ? TNewFileModes::nmAsAsked : TNewFileModes::nmHandedDown, std::memory_order_relaxed);
  if (FMadeIn && FMadeIn->NewFileModes() == TNewFileModes::nmUnknown) FMadeIn->NoteNewFileModes(asAsked);
}

inline void TFolderHandle::NoteNamingByDescriptor(bool works) const {
  FNamingByDescriptor.store(works ? TNamingByDescriptor::nbYes : TNamingByDescriptor::nbNo, std::memory_order_relaxed);
  if (FMadeIn && FMadeIn->NamingByDescriptor() == TNamingByDescriptor::nbUnknown)
    FMadeIn->NoteNamingByDescriptor(works);
}

using TFolderRef = std::shared_ptr<const TFolderHandle>;

// The folder path, its last component followed when it is a link (the caller named it);
// nullptr with errno set when it cannot be opened or is no folder.
TFolderRef OpenFolderHandle(const std::string& path);

// What the entry name in folder is, a link taken as itself; etMissing with errno set (ENOENT
// when nothing has the name).
// identity (when asked for) says which file it is: equal for two names of one file.
enum class TEntryType { etMissing, etFile, etFolder, etLink, etOther };
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};
TEntryType EntryTypeAt(int folder, const std::string& name, TFileIdentity* identity = nullptr);
// The identity of the file path leads to (links followed); false with errno set.
[[nodiscard]] bool FileIdentityOf(const std::string& path, TFileIdentity& identity);

// The folder name in folder, never through a link: a new descriptor, or -1 with errno (ENOTDIR
// or ELOOP when name is no folder or a link).
int OpenFolderAt(int folder, const std::string& name);
// A new folder name in folder, open to its owner only until its mode is set: 0 or the errno
// (EEXIST when the name is taken).
int MakeFolderAt(int folder, const std::string& name);
// Sets the times (UTIME_OMIT for one to keep) and, when given, the mode of the folder name in
// folder, never through a link. Failures are ignored: the folder keeps what it had.
void FinishFolderAt(int folder, const std::string& name, const timespec times[2], const mode_t* mode);
// The file name in folder opened for reading, never through a link; -1 with errno set.
int OpenFileAt(int folder, const std::string& name);
// Lets a descriptor of the functions above go.
void CloseDescriptor(int descriptor);

// The folder's path with every link resolved; path itself when that cannot be found.
std::string PhysicalPath(const std::string& path);

// The text of the link name in folder; empty with errno set when it cannot be read.
std::string ReadLinkAt(int folder, const std::string& name);

// The process's file mode creation mask, read without changing it (umask(2) can only be read
// by setting it, which would race with other threads creating files).
mode_t CurrentUmask();

}  // namespace vaz
