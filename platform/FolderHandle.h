#pragma once
// A folder held open by its descriptor, so that names in it are looked up from the folder
// itself and not through a path that another process could change in the meantime.
#include <sys/types.h>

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

// The text of the link Name in Folder; empty with errno set when it cannot be read.
std::string ReadLinkAt(int Folder, const std::string& Name);

// The process's file mode creation mask, read without changing it (umask(2) can only be read
// by setting it, which would race with other threads creating files).
mode_t CurrentUmask();

}  // namespace vaz
