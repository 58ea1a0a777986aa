// The window's archive job: a folder or a file into one archive whose type follows from the
// target name; a folder packed as ".tar.x" or ".t?z?" is made into a tar first, then the tar
// is compressed.
#include "arcmaker/Unit1.h"
#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/model/UpdateArchive.h>
#include <vazarchive/platform/CaseFold.h>
#include "DirWalk.h"
#include "FileAttributes.h"
#include "FileUtils.h"
#include "PathNames.h"

namespace vaz {

namespace {

// A name beside Name, of the same extension, that no file or folder has: intermediate files
// must never be built over, or cleaned away, when they are somebody's files.
std::string FreshName(const std::string& name) {
  return FreeFileName(ChangeFileExt(name, ""), ExtractFileExt(name));
}

// A clean-up: a file that cannot be removed stays, and the job's own outcome is what it reports.
void DeleteIfFile(const std::string& name) {
  if (FileExists(name)) (void)DeleteFile(name);
}

// What the target name adds to the source's name: the type the job asked for (".tar.gz" for
// Photos into Photos.tar.gz). A target not named after its source is taken whole.
std::string ChosenType(const std::string& source, const std::string& archiveFileName) {
  const std::string sourceName = ExtractFileName(ExcludeTrailingPathDelimiter(source));
  const std::string targetName = ExtractFileName(archiveFileName);
  if (targetName.size() > sourceName.size() && targetName.compare(0, sourceName.size(), sourceName) == 0)
    return targetName.substr(sourceName.size());
  return targetName;
}

}  // namespace

int32_t TForm1::BuildArchive(const std::string& source, const std::string& archiveFileName,
                             const std::string& password, const TVazCompressionProgressEvent& onProgress) {
  int32_t result = 0;
  std::string workName = archiveFileName;
  std::string extension = ExtractFileExt(archiveFileName);
  std::string compoundExtension;
  std::string baseFolder;
  std::string fileToAdd;
  std::string packedName;  // of the single file to add

  if (DirectoryExists(source))
    baseFolder = IncludeTrailingPathDelimiter(source);
  else
    fileToAdd = source;

  // Only a folder is packed in two stages; a single file goes into its container as it is,
  // whatever its own name ends with. The rule reads the type the job asked for, so a folder
  // named like an archive (backup.tar) is packed like any folder.
  if (!baseFolder.empty()) {
    const std::string chosenType = ChosenType(source, archiveFileName);
    const std::string innerExtension = ExtractFileExt(ChangeFileExt(chosenType, ""));
    if (SameText(innerExtension, ".tar")) {
      workName = ChangeFileExt(workName, "");
      compoundExtension = innerExtension + extension;
    } else if (StartsWithText(extension, ".t") && extension.find_first_of("zZ") != std::string::npos) {
      compoundExtension = extension;
      extension = ReplaceFirstText(extension, ".t", ".");
      workName = ChangeFileExt(workName, ".tar");
    }
  }
  const bool compound = !compoundExtension.empty();

  // A folder that cannot be made shows as the failed compression that follows, whose error
  // names the file and the cause.
  (void)ForceDirectories(ExtractFileDir(workName));

  // The intermediate tar and the short-named compressed file get names no file had, so the
  // clean-up removes only what this call made; it also runs when an error leaves the call,
  // so that nothing half-made is left behind.
  std::string intermediateTar;
  std::string shortName;
  const auto cleanUp = [&] {
    if (!intermediateTar.empty()) DeleteIfFile(intermediateTar);
    if (!shortName.empty()) DeleteIfFile(shortName);
  };
  try {
    if (compound) {
      // The item inside the compressed file keeps the tar's own name, whatever the
      // intermediate file is called.
      packedName = ExtractFileName(workName);
      intermediateTar = FreshName(workName);
      result = BuildArchive(source, intermediateTar, password, onProgress);
      fileToAdd = intermediateTar;
      shortName = FreshName(ChangeFileExt(workName, "") + extension);
      workName = shortName;
    } else if (!fileToAdd.empty()) {
      packedName = ExtractFileName(fileToAdd);
    }

    if (result == 0) {
      result = -1;
      const TVazUpdateArchiveClass formatClass = GetFormatRegistry().FindUpdateFormat(workName);
      if (formatClass) {
        std::unique_ptr<TVazUpdateArchive> archive = formatClass.Create(workName, 0, false);
        archive->SetPassword(password);
        archive->SetOnProgress(onProgress);
        const TAttachedArchive attached(FRunning, *archive);
        bool added = false;
        try {
          TVazCompressArchive& compressArchive = *archive;
          if (!fileToAdd.empty()) {
            if (onProgress) archive->OnProgress()(nullptr, 0, 0);
            compressArchive.AddFile(packedName, fileToAdd);
          } else {
            AddFolderFiles(compressArchive, baseFolder, baseFolder);
          }
          added = true;
        } catch (...) {
          // Reported to the user as a format that cannot be made.
        }
        if (added) {
          try {
            archive->Compress();
            // The final name is the target itself. An existing file of that name is replaced,
            // as single-stage jobs replace theirs; a failed move is a failed job, not a
            // success without a file.
            result = compound && !MoveFileReplace(workName, archiveFileName) ? 1 : 0;
          } catch (...) {
            result = 1;
          }
        }
      }
    }
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
  return result;
}

void TForm1::AddFolderFiles(TVazCompressArchive& archive, const std::string& baseFolder, const std::string& folder) {
  const std::string prefix = IncludeTrailingPathDelimiter(folder);
  // A folder that cannot be read adds nothing and stops nothing: the job packs what it can
  // read, as a sub-folder that cannot be read is passed over too.
  (void)EnumerateFolder(folder, [&](const TFindEntry& entry) {
    // A closing window does not wait for the rest of a large tree; the cancelled archive
    // then writes nothing.
    if (FRunning.Cancelled()) return;
    if (entry.Attributes & faDirectory) {
      // A linked folder is not entered: a link back up the tree would never end, and a link
      // elsewhere would pack files from outside the chosen folder.
      if (!entry.IsSymlink) AddFolderFiles(archive, baseFolder, prefix + entry.Name);
      return;
    }
    if (TrimBlanks(entry.Name).empty()) return;
    // Every name here starts with the base folder; what follows it is the path inside.
    const std::string packed = (prefix + entry.Name).substr(baseFolder.size());
    archive.AddFile(packed, baseFolder + packed);
  });
}

}  // namespace vaz
