#pragma once
// A new file written under a fresh temporary name in its folder and moved to its real name
// only when it is complete: until Commit nothing under that name changes, whatever was there
// (a file, a link, a file with other names elsewhere) is replaced as a whole entry and never
// written into, and a file given up is removed without a trace.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "FolderHandle.h"
#include <vazarchive/platform/Stream.h>

namespace vaz {

class TReplacingFileStream final : public TFileStream {
 public:
  // Makes the temporary file in Folder with O_EXCL | O_NOFOLLOW, readable and writable by its
  // owner only; ShownName names the target in messages. nullptr with Error set to the errno
  // when Folder takes no new file.
  static std::unique_ptr<TReplacingFileStream> Create(TFolderRef Folder, std::string Name,
                                                      const std::string& ShownName, int& Error);
  // Removes the temporary file unless it was committed.
  ~TReplacingFileStream() override;

  // Sets Mode and (when given) the access and write times on the open file, then moves it to
  // its name: over whatever is there when Replace, else only while the name is free. 0 on
  // success, else the errno of the step that failed (the temporary file then stays until the
  // stream is freed).
  int Commit(mode_t Mode, const timespec* Times, bool Replace);
  const std::string& TemporaryName() const { return FTemporaryName; }

 private:
  TReplacingFileStream(TFolderRef Folder, std::string Name, const std::string& ShownName, std::string TempName,
                       int Handle);

  TFolderRef FFolder;
  std::string FName;
  std::string FTemporaryName;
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
