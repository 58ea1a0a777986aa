#pragma once
// A folder held open by its descriptor, so that names in it are looked up from the folder
// itself and not through a path that another process could change in the meantime.
#include <sys/types.h>

#include <cstdint>
#include <ctime>

#include <memory>
#include <string>

namespace vaz {

class TFolderHandle {
 public:
  // Takes over Handle, a descriptor of a folder (O_PATH is enough).
  explicit TFolderHandle(int Handle) : FHandle(Handle) {}
  ~TFolderHandle();
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;

  int Handle() const { return FHandle; }

 private:
  int FHandle;
};

using TFolderRef = std::shared_ptr<const TFolderHandle>;

// The folder Path, its last component followed when it is a link (the caller named it);
// nullptr with errno set when it cannot be opened or is no folder.
TFolderRef OpenFolderHandle(const std::string& Path);

// What Name in the folder Folder is, a link taken as itself; etMissing with errno set (ENOENT
// when nothing has the name).
// Identity (when asked for) says which file it is: equal for two names of one file.
enum class TEntryType { etMissing, etFile, etFolder, etLink, etOther };
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};
TEntryType EntryTypeAt(int Folder, const std::string& Name, TFileIdentity* Identity = nullptr);
// The identity of the file Path leads to (links followed); false with errno set.
bool FileIdentityOf(const std::string& Path, TFileIdentity& Identity);

// The folder Name in Folder, never through a link: a new descriptor, or -1 with errno (ENOTDIR
// or ELOOP when Name is no folder or a link).
int OpenFolderAt(int Folder, const std::string& Name);
// A new folder Name in Folder, open to its owner only until its mode is set: 0 or the errno
// (EEXIST when the name is taken).
int MakeFolderAt(int Folder, const std::string& Name);
// Sets the times (UTIME_OMIT for one to keep) and, when given, the mode of the folder Name in
// Folder, never through a link. Failures are ignored: the folder keeps what it had.
void FinishFolderAt(int Folder, const std::string& Name, const timespec Times[2], const mode_t* Mode);
// The file Name in Folder opened for reading, never through a link; -1 with errno set.
int OpenFileAt(int Folder, const std::string& Name);
// Lets a descriptor of the functions above go.
void CloseDescriptor(int Descriptor);

// The folder's path with every link resolved; Path itself when that cannot be found.
std::string PhysicalPath(const std::string& Path);

// The text of the link Name in Folder; empty with errno set when it cannot be read.
std::string ReadLinkAt(int Folder, const std::string& Name);

// The process's file mode creation mask, read without changing it (umask(2) can only be read
// by setting it, which would race with other threads creating files).
mode_t CurrentUmask();

}  // namespace vaz
