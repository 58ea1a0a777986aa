/*
 * Creates volume copies that have no name while they are written, and links them into their folder
 * under a fresh temporary name afterwards. All of it rests on TReplacingFileStream, which
 * IsUnnamedVolume recognises by its dynamic type, so a null or different stream simply answers
 * false.
 */
#include "UnnamedVolumes.h"

#include <cerrno>

#include <vazarchive/model/OutOfPlaceUpdateArchive.h>
#include <vazarchive/platform/Errors.h>
#include "PathNames.h"
#include "FolderHandle.h"
#include "ReplacingFileStream.h"

namespace vaz {

std::unique_ptr<TStream> CreateUnnamedVolume(const std::string& FileName, const uint32_t* KeptMode) {
  const std::string dir = ExtractFileDir(FileName);
  TFolderRef folder = OpenFolderHandle(dir.empty() ? "." : dir);
  if (!folder) return nullptr;
  int error = 0;
  std::unique_ptr<TReplacingFileStream> file =
      TReplacingFileStream::Create(std::move(folder), ExtractFileName(FileName), FileName, error, 0666, true);
  // If the kept mode cannot be set, the file is given up and the caller falls back to a named one.
  if (file && KeptMode && file->SetMode(static_cast<mode_t>(*KeptMode & 0777)) != 0) return nullptr;
  return file;
}

bool IsUnnamedVolume(const TStream* Stream) {
  const auto* file = dynamic_cast<const TReplacingFileStream*>(Stream);
  return file && file->Unnamed();
}

std::string NameUnnamedVolume(TStream& Stream, const std::string& FileName) {
  // Throws std::bad_cast for any other stream type, so callers test with IsUnnamedVolume first.
  auto& file = dynamic_cast<TReplacingFileStream&>(Stream);
  // The free name was only looked for; another process may take it before the link.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Chosen anew on each attempt; only EEXIST is worth another try, other errors end the loop.
    const std::string name = FreshTmpFileName(FileName);
    const int given = file.GiveName(ExtractFileName(name));
    if (given == 0) return name;
    if (given != EEXIST) {
      errno = given;
      return std::string();
    }
  }
  errno = EEXIST;
  return std::string();
}

std::string UnnamedVolumeFailure(const std::string& FileName, int Code) {
  return "Cannot give the new copy of \"" + FileName + "\" a name in its folder. " + SysErrorMessage(Code);
}

}  // namespace vaz
