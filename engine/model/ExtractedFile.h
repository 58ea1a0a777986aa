#pragma once
// An item the engine extracts into an entry of its own: a file written under a temporary name
// in the target's folder, or a link whose text the library writes as the item's data (or the
// archive names); either takes the target's name only when complete and checked.
#include "FileModes.h"
#include <sys/types.h>

#include <memory>
#include <string>

#include <vazarchive/model/CompressionItem.h>
#include "ReplacingFileStream.h"

namespace vaz {

class TVazTargetFolders;

struct TVazExtractedFile {
  enum TKind : uint8_t { efFile, efSymbolicLink, efHardLink };
  TKind Kind = efFile;
  // efFile: the temporary file; efSymbolicLink: collects the link text the library writes.
  std::unique_ptr<TReplacingFileStream> File;
  std::unique_ptr<TStream> LinkData;
  TFolderRef Folder;     // the target's folder
  std::string Name;      // the target's name in it
  std::string Relative;  // for links: the target's folder below the destination, links replaced
  std::string LinkText;  // the text the archive names, when it names one
  TFolderRef Source;     // efHardLink: the folder of the file linked to, and its name there
  std::string SourceName;
  mode_t Mode = 0644;    // the archive's mode with the umask applied, set-id bits dropped
  bool Replace = true;   // false: the name was free when checked and must still be
  TVazTargetFolders* Folders = nullptr;  // the extraction's, for links: they outlive the item's part

  // The stream the library writes the item's data into.
  TStream* DataStream() const;
  // Puts the entry in place with the times given (UTIME_OMIT for none). 0, or the errno of the
  // step that failed with nothing at the target changed; a link whose text leads out of the
  // destination is refused with Refusal erLinkLeadsOutside.
  int Commit(const timespec Times[2], TVazExtractionRefusal& Refusal);
};

// The file type bits (S_IFMT) the item's archive records, 0 when it records none.
mode_t ExtractedFileType(const TVazCompressionItem& Item);

// Whether a symbolic link with Text, made in the folder Relative below the destination (links
// replaced), would lead out of it: an empty or absolute text, one that climbs above the
// destination, or one that passes through a link already there that leads out.
bool LinkTextLeadsOut(TVazTargetFolders& Folders, const std::string& Relative, const std::string& Text);

// Where the library writes a symbolic link's text when the archive keeps it as data.
std::unique_ptr<TStream> NewLinkTextSink();

}  // namespace vaz
