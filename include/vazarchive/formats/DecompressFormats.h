/*
 * Names one reader class per format, where each differs from the next only in its settings
 * parameter and its registered class information. Listing and extracting run in
 * TVazSevenzipDecompressArchive, which gets the handler's class id through ClassInfo(), so one
 * body of code serves every format here. The settings layer, TVazFormatArchive, sits between that
 * base and the format class. Each archive object owns its handler until it is freed, and opens it
 * over the volumes only once. When a file is opened by content, the candidates are tried one after
 * another, so a class's place in this list can decide which of them reads the file.
 */
#pragma once
// The classes that list and extract an existing archive, one per format the engine reads. Each
// is the 7-Zip decompress base with its format's settings (FormatSettings.h); the registry
// searches them in the order they stand here, which decides the formats whose masks overlap
// ("*.iso", "*.img", "*.swf", and "*." for a name without a dot).
#include <vazarchive/Export.h>
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/formats/FormatArchive.h>

namespace vaz {

// The base of a decompress class with the given settings.
template <class Settings>
using TVazDecompressFormat = TVazFormatArchive<TVazSevenzipDecompressArchive, Settings>;

// Reading takes only the thread settings, while TVazZipCompressArchive takes TVazZipSettings with
// a list of methods. Code that sets options on both a reader and a writer can't assume that the
// two offer the same ones.
class VAZ_API TVazZipDecompressArchive final : public TVazDecompressFormat<TVazThreadsSettings> {
  VAZ_ARCHIVE_CLASS(TVazZipDecompressArchive)
};
class VAZ_API TVazBZ2DecompressArchive final : public TVazDecompressFormat<TVazThreadsSettings> {
  VAZ_ARCHIVE_CLASS(TVazBZ2DecompressArchive)
};
// Every class based on TVazNoSettings has the very same direct base type, since the alias gives
// one instantiation for equal arguments. A static member or a cast at that level can't tell Rar
// from Arj; what differs by format has to come from the class's own descriptor.
class VAZ_API TVazRarDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazRarDecompressArchive)
};
class VAZ_API TVazArjDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazArjDecompressArchive)
};
class VAZ_API TVazZDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazZDecompressArchive)
};
class VAZ_API TVazLzhDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazLzhDecompressArchive)
};
// Shares its base type with the Zip and BZ2 readers, the only others here with thread settings. A
// change to TVazThreadsSettings therefore reaches all three.
class VAZ_API TVaz7zDecompressArchive final : public TVazDecompressFormat<TVazThreadsSettings> {
  VAZ_ARCHIVE_CLASS(TVaz7zDecompressArchive)
};
class VAZ_API TVazCabDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazCabDecompressArchive)
};
class VAZ_API TVazNsisDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazNsisDecompressArchive)
};
class VAZ_API TVazLzmaDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazLzmaDecompressArchive)
};
class VAZ_API TVazLzma86DecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazLzma86DecompressArchive)
};
class VAZ_API TVazPeDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazPeDecompressArchive)
};
class VAZ_API TVazElfDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazElfDecompressArchive)
};
class VAZ_API TVazMachoDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazMachoDecompressArchive)
};
// Stands ahead of TVazIsoDecompressArchive, so for a name that fits the masks of both, this class
// is tried first. The Iso class gets its turn only if this one answers that the data isn't its
// format; an archive opened but found damaged ends the search.
class VAZ_API TVazUdfDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazUdfDecompressArchive)
};
class VAZ_API TVazXarDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazXarDecompressArchive)
};
class VAZ_API TVazMubDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazMubDecompressArchive)
};
class VAZ_API TVazHfsDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazHfsDecompressArchive)
};
class VAZ_API TVazDmgDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazDmgDecompressArchive)
};
class VAZ_API TVazCompoundDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazCompoundDecompressArchive)
};
class VAZ_API TVazWimDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazWimDecompressArchive)
};
class VAZ_API TVazIsoDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazIsoDecompressArchive)
};
class VAZ_API TVazChmDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazChmDecompressArchive)
};
class VAZ_API TVazSplitDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazSplitDecompressArchive)
};
class VAZ_API TVazRpmDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazRpmDecompressArchive)
};
class VAZ_API TVazDebDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazDebDecompressArchive)
};
class VAZ_API TVazCpioDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazCpioDecompressArchive)
};
class VAZ_API TVazTarDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazTarDecompressArchive)
};
// No settings for reading, though TVazGZipCompressArchive has TVazGZipSettings. Gzip wraps a
// stream and keeps no directory of files, so the names inside a .tar.gz come from reading the tar
// in a further step.
class VAZ_API TVazGZipDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazGZipDecompressArchive)
};
class VAZ_API TVazNtfsDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazNtfsDecompressArchive)
};
// Comes after Ntfs and before Mbr. If a name such as "disk.img" fits several of their masks, they
// are tried in that order, each giving way when the data isn't its format.
class VAZ_API TVazFatDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazFatDecompressArchive)
};
class VAZ_API TVazMbrDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazMbrDecompressArchive)
};
class VAZ_API TVazVhdDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazVhdDecompressArchive)
};
class VAZ_API TVazMslzDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazMslzDecompressArchive)
};
class VAZ_API TVazFlvDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazFlvDecompressArchive)
};
// Precedes TVazSwfcDecompressArchive, and so has the first try at a name that both masks take.
// Swapping the two changes which class sees such a file first.
class VAZ_API TVazSwfDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazSwfDecompressArchive)
};
class VAZ_API TVazSwfcDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazSwfcDecompressArchive)
};
class VAZ_API TVazAPMDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazAPMDecompressArchive)
};
class VAZ_API TVazPpmdDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazPpmdDecompressArchive)
};
class VAZ_API TVazTEDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazTEDecompressArchive)
};
class VAZ_API TVazUEFIcDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazUEFIcDecompressArchive)
};
class VAZ_API TVazUEFIsDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazUEFIsDecompressArchive)
};
class VAZ_API TVazSquashFSDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazSquashFSDecompressArchive)
};
// A class added after this one comes last among those whose masks match a name, so it leaves the
// earlier choices as they are. One inserted higher up is tried before all that follow it, and can
// take over names that they share.
class VAZ_API TVazCramFSDecompressArchive final : public TVazDecompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazCramFSDecompressArchive)
};

}  // namespace vaz
