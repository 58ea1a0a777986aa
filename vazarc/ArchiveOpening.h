#pragma once
// From the archive name and -t to the engine's archive class and the name it is created on:
// the file itself, or a volume mask for a multi-volume archive.
#include <memory>
#include <string>

#include "vazarc/Engine.h"

namespace vaz::cli {

class TSession;

struct TArchiveLocation {
  std::string FileName;     // the file, or the mask when VolumeMask
  bool VolumeMask = false;
};

// "zip", or the display name for a format without a short name.
std::string FormatLabel(const TVazArchiveClassInfo& Class);

// For l, x and t: the archive opened and listed with the class -t names, else with the class
// its content calls for, attached to the session; prepare runs before it is opened (settings).
// EVazCompressionError (a fatal error) when the archive is missing or no reader opens it;
// ECommandLineError for an unknown -t.
std::unique_ptr<TVazDecompressArchive> OpenReader(TSession& session,
                                                  const TVazArchivePreparation<TVazDecompressArchive>& prepare = {});

// For d and a on an existing archive: opened and listed with the update class -t names, else
// with the one its content calls for; prepare runs before it is opened (settings). Names the
// format when the archive can be read but not updated.
std::unique_ptr<TVazUpdateArchive> OpenUpdater(TSession& session, bool forWriting,
                                               const TVazArchivePreparation<TVazUpdateArchive>& prepare = {});

// For d, a and u on an existing compressed tar (a gzip, bzip2 or xz file, by its content, whose
// one item is a tar): the tar opened for updating over the old file's decoded item, and a new
// archive of the outer format on the archive's name, into which the new tar is compressed as
// it is written, with no tar on disk. The new file is written beside the old one and moved over
// it only when complete. Null when -t is given or the archive holds no tar in a single stream;
// EVazCompressionError when the outer format cannot be written, or the archive has errors.
// prepareOuter runs on the outer archive (settings).
struct TCompressedTarUpdate {
  std::unique_ptr<TVazCompressArchive> Outer;     // cancelling it stops both
  std::unique_ptr<TVazNestedCompression> Nested;  // Compress() writes the new file
  TVazUpdateArchive* Tar = nullptr;               // the items, owned by Nested
};
std::unique_ptr<TCompressedTarUpdate> OpenCompressedTarUpdater(
    TSession& session, const TVazArchivePreparation<TVazCompressArchive>& prepareOuter = {});

// The classes that can write the archive: the update class when the format has one (it
// keeps the old archive until the new one is complete), and the compress class, which offers
// settings the update class may lack. Either may be null, not both.
struct TWriterClasses {
  TVazUpdateArchiveClass Update;
  TVazCompressArchiveClass Compress;
};
TWriterClasses FindWriterClasses(const TSession& session);

// For a tar read from inside a compressed file: raises the decoder's error (with the file's
// name) when the file could not be decoded whole, also where the tar ended before the damage;
// nothing for other archives.
void CheckDecodedWhole(TVazCompressionArchive& archive);

// The mask ARCHIVE.%.3d of volumes ARCHIVE.001, ARCHIVE.002 ... ('%' in the name escaped).
std::string VolumeMaskOf(const std::string& archiveName);

}  // namespace vaz::cli
