#pragma once
// A new file written beside its target and given the target's name only when it is complete:
// until Commit nothing under that name changes, whatever was there (a file, a link, a file
// with other names elsewhere) is replaced as a whole entry and never written into, and a file
// given up leaves no trace. On Linux the file has no name at all while it is written
// (O_TMPFILE), so that not even a process killed in the middle, or a machine that stops,
// leaves it behind; where the file system makes no such files, and on Windows, it is written
// under a fresh hidden temporary name instead, removed when the stream is freed uncommitted.
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "FolderHandle.h"
#include <vazarchive/platform/Stream.h>

namespace vaz {

class TReplacingFileStream final : public TFileStream {
 public:
  // Makes the new file in Folder, readable and writable through the stream, never through a
  // link; ShownName names the target in messages. A file without a name gets the permissions
  // Mode (less the umask) at once; one with a name is open to its owner only until Commit. A
  // caller that commits with the same Mode, one the umask leaves whole, saves Commit setting
  // it again where the folder hands down no permissions of its own. UnnamedOnly: only
  // a file without a name will do, for a caller with a named way of its own. nullptr with
  // Error set to the errno when Folder takes no new file (EOPNOTSUPP under UnnamedOnly where
  // no unnamed file can be made there).
  static std::unique_ptr<TReplacingFileStream> Create(TFolderRef Folder, std::string Name,
                                                      const std::string& ShownName, int& Error,
                                                      mode_t Mode = 0600, bool UnnamedOnly = false);
  // Removes the temporary file unless it was committed or given its name.
  ~TReplacingFileStream() override;

  // Sets Mode (unless the file already has it, see Create) and (when given) the access and
  // write times on the open file, then gives it its
  // name: over whatever is there when Replace, else only while the name is free (EEXIST). 0 on
  // success, else the errno of the step that failed (the file then stays the stream's, to be
  // removed when it is freed).
  int Commit(mode_t Mode, const timespec* Times, bool Replace);
  // Gives the file the name Leaf in its folder, never over an existing entry (EEXIST): from
  // then on the file and the name are the caller's, and the stream only writes and closes it.
  // The data is not flushed first. 0 or the errno.
  int GiveName(const std::string& Leaf);
  // Sets the file's permissions to Mode as it stands (no umask; on Windows a mode without write
  // bits makes the file read-only). 0 or the errno.
  int SetMode(mode_t Mode);
  // The file has no name (yet).
  bool Unnamed() const { return FUnnamed; }

  // For tests only: whether files without a name are tried at all (they are by default), as
  // on a file system that makes none.
  static void SetUnnamedFilesAllowed(bool Allowed) { FUnnamedAllowed = Allowed; }

 private:
  TReplacingFileStream(TFolderRef Folder, std::string Name, const std::string& ShownName, std::string TempName,
                       int Handle, int ModeMade)
      : TFileStream(ShownName, Handle, true),
        FFolder(std::move(Folder)),
        FName(std::move(Name)),
        FTemporaryName(std::move(TempName)),
        FModeMade(ModeMade),
        FUnnamed(FTemporaryName.empty()) {}

  static inline std::atomic<bool> FUnnamedAllowed{true};

  TFolderRef FFolder;
  std::string FName;
  // Empty while the file has no name.
  std::string FTemporaryName;
  // The mode the file was made with where nothing but the umask changed it; -1 otherwise.
  int FModeMade = -1;
  bool FUnnamed = false;
  bool FCommitted = false;
};

// The same for links: a symbolic link holding Text, or a new name for the file Source in
// SourceFolder, made under a fresh temporary name in Folder and moved to Name (over whatever
// is there when Replace). A symbolic link gets Times (when given) itself; it is never
// followed. 0, or the errno of the step that failed, with nothing left behind.
int PlaceSymbolicLink(const TFolderHandle& Folder, const std::string& Name, const std::string& Text,
                      const timespec* Times, bool Replace);
int PlaceHardLink(const TFolderHandle& SourceFolder, const std::string& Source, const TFolderHandle& Folder,
                  const std::string& Name, bool Replace);

}  // namespace vaz
