#pragma once
// The format classes: which ones exist, with which settings, and in which order the registry
// searches them. Each list below is the registration order of its kind and is written only
// here; it declares the classes, defines their descriptors and registers them. The facts that
// tell the formats apart are the rows of FormatTable.h.
#include <string_view>

#include <vazarchive/Export.h>
#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/formats/FormatArchive.h>
#include <vazarchive/formats/FormatRegistry.h>

namespace vaz {

// X(format id of the table row, settings); the class is TVaz<id>CompressArchive.
#define VAZ_COMPRESS_CLASSES(X)                 \
  X(Zip, TVazZipSettings<ZipCompressMethods>)   \
  X(BZ2, TVazBZip2Settings)                     \
  X(7z, TVaz7zCompressSettings)                 \
  X(Tar, TVazNoSettings)                        \
  X(GZip, TVazGZipSettings)                     \
  X(Xz, TVazXzSettings)                         \
  X(Swfc, TVazNoSettings)                       \
  X(Wim, TVazNoSettings)

// The table's row order, without the write-only Xz.
#define VAZ_DECOMPRESS_CLASSES(X) \
  X(Zip, TVazThreadsSettings)     \
  X(BZ2, TVazThreadsSettings)     \
  X(Rar, TVazNoSettings)          \
  X(Arj, TVazNoSettings)          \
  X(Z, TVazNoSettings)            \
  X(Lzh, TVazNoSettings)          \
  X(7z, TVazThreadsSettings)      \
  X(Cab, TVazNoSettings)          \
  X(Nsis, TVazNoSettings)         \
  X(Lzma, TVazNoSettings)         \
  X(Lzma86, TVazNoSettings)       \
  X(Pe, TVazNoSettings)           \
  X(Elf, TVazNoSettings)          \
  X(Macho, TVazNoSettings)        \
  X(Udf, TVazNoSettings)          \
  X(Xar, TVazNoSettings)          \
  X(Mub, TVazNoSettings)          \
  X(Hfs, TVazNoSettings)          \
  X(Dmg, TVazNoSettings)          \
  X(Compound, TVazNoSettings)     \
  X(Wim, TVazNoSettings)          \
  X(Iso, TVazNoSettings)          \
  X(Chm, TVazNoSettings)          \
  X(Split, TVazNoSettings)        \
  X(Rpm, TVazNoSettings)          \
  X(Deb, TVazNoSettings)          \
  X(Cpio, TVazNoSettings)         \
  X(Tar, TVazNoSettings)          \
  X(GZip, TVazNoSettings)         \
  X(Ntfs, TVazNoSettings)         \
  X(Fat, TVazNoSettings)          \
  X(Mbr, TVazNoSettings)          \
  X(Vhd, TVazNoSettings)          \
  X(Mslz, TVazNoSettings)         \
  X(Flv, TVazNoSettings)          \
  X(Swf, TVazNoSettings)          \
  X(Swfc, TVazNoSettings)         \
  X(APM, TVazNoSettings)          \
  X(Ppmd, TVazNoSettings)         \
  X(TE, TVazNoSettings)           \
  X(UEFIc, TVazNoSettings)        \
  X(UEFIs, TVazNoSettings)        \
  X(SquashFS, TVazNoSettings)     \
  X(CramFS, TVazNoSettings)

#define VAZ_UPDATE_CLASSES(X)                \
  X(Zip, TVazZipSettings<ZipUpdateMethods>)  \
  X(BZ2, TVazBZip2Settings)                  \
  X(7z, TVaz7zUpdateSettings)                \
  X(Tar, TVazNoSettings)                     \
  X(GZip, TVazGZipSettings)                  \
  X(Swfc, TVazNoSettings)

#define VAZ_DECLARE_FORMAT_CLASS(Id, Kind, Settings)                      \
  class VAZ_API TVaz##Id##Kind##Archive final                             \
      : public TVazFormatArchive<TVazSevenzip##Kind##Archive, Settings> { \
    VAZ_ARCHIVE_CLASS(TVaz##Id##Kind##Archive)                            \
  };
#define VAZ_DECLARE_COMPRESS_CLASS(Id, Settings) VAZ_DECLARE_FORMAT_CLASS(Id, Compress, Settings)
#define VAZ_DECLARE_DECOMPRESS_CLASS(Id, Settings) VAZ_DECLARE_FORMAT_CLASS(Id, Decompress, Settings)
#define VAZ_DECLARE_UPDATE_CLASS(Id, Settings) VAZ_DECLARE_FORMAT_CLASS(Id, Update, Settings)
VAZ_COMPRESS_CLASSES(VAZ_DECLARE_COMPRESS_CLASS)
VAZ_DECOMPRESS_CLASSES(VAZ_DECLARE_DECOMPRESS_CLASS)
VAZ_UPDATE_CLASSES(VAZ_DECLARE_UPDATE_CLASS)
#undef VAZ_DECLARE_COMPRESS_CLASS
#undef VAZ_DECLARE_DECOMPRESS_CLASS
#undef VAZ_DECLARE_UPDATE_CLASS
#undef VAZ_DECLARE_FORMAT_CLASS

// Registers every class above, kind by kind, in list order: the search order of the lookups.
VAZ_API void RegisterBuiltinFormats(TVazCompressionArchiveFormats& Registry);

// For front ends where the user names the type ("zip", "7z", "gz"): the first registered class
// of the kind whose format has that short name (letter case ignored), or none.
VAZ_API TVazCompressArchiveClass FindCompressFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                               std::string_view ShortName);
VAZ_API TVazDecompressArchiveClass FindDecompressFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                                   std::string_view ShortName);
VAZ_API TVazUpdateArchiveClass FindUpdateFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                           std::string_view ShortName);

}  // namespace vaz
