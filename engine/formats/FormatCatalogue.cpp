/*
 * Makes the built-in archive classes out of the format table and registers them, and finds
 * registered classes by short name. Three lists of format ids, one for each kind of class, are
 * expanded twice: once to define the classes and once to register them, so the two cannot drift
 * apart. DescribeFormat fills the descriptors from the table rows, whose class id later ties a
 * class back to its row.
 */
#include <vazarchive/formats/FormatCatalogue.h>

#include "FormatTable.h"
#include <vazarchive/platform/CaseFold.h>
#include "WildCard.h"

namespace vaz {

// The main short name is the first in the row, so "gzip;gz" gives "gzip". A row therefore needs at
// least one short name, as front() has no meaning on an empty list.
void DescribeFormat(TVazArchiveClassInfo& Class, const TVazFormatEntry& Format) {
  Class.ArchiveName = Format.Name;
  Class.ArchiveExtensions = Format.Masks;
  Class.ArchiveSubExtensions = Format.SubExtensions;
  Class.ShortName = SplitMaskList(Format.ShortNames).front();
  Class.MultipleItemContainer = Format.MultipleItems;
  Class.ArchiveCLSID = Format.ClassId();
}

// The classes of each kind in registration order, by the format row they describe; the same
// order as their declarations.
#define VAZ_COMPRESS_CLASSES(X) X(Zip) X(BZ2) X(7z) X(Tar) X(GZip) X(Xz) X(Swfc) X(Wim)
// Order matters where masks overlap: Udf and Iso both claim "*.iso", and a lookup by name returns
// Udf because it is registered first. An id added here needs a row of the same id in the format
// table.
#define VAZ_DECOMPRESS_CLASSES(X)                                                                          \
  X(Zip) X(BZ2) X(Rar) X(Arj) X(Z) X(Lzh) X(7z) X(Cab) X(Nsis) X(Lzma) X(Lzma86) X(Pe) X(Elf) X(Macho)    \
  X(Udf) X(Xar) X(Mub) X(Hfs) X(Dmg) X(Compound) X(Wim) X(Iso) X(Chm) X(Split) X(Rpm) X(Deb) X(Cpio)      \
  X(Tar) X(GZip) X(Ntfs) X(Fat) X(Mbr) X(Vhd) X(Mslz) X(Flv) X(Swf) X(Swfc) X(APM) X(Ppmd) X(TE) X(UEFIc) \
  X(UEFIs) X(SquashFS) X(CramFS)
#define VAZ_UPDATE_CLASSES(X) X(Zip) X(BZ2) X(7z) X(Tar) X(GZip) X(Swfc)

// Id Zip with Kind Compress defines TVazZipCompressArchive on top of TVazSevenzipCompressArchive,
// described by VazZipFormat. The id always stands inside a longer name, which is why 7z can be an
// id although no C++ name may begin with a digit.
#define VAZ_DEFINE_FORMAT_CLASS(Id, Kind)                                                   \
  VAZ_DEFINE_ARCHIVE_CLASS(TVaz##Id##Kind##Archive, TVazSevenzip##Kind##Archive,           \
                           [](TVazArchiveClassInfo& c) { DescribeFormat(c, Vaz##Id##Format); })
#define VAZ_DEFINE_COMPRESS_CLASS(Id) VAZ_DEFINE_FORMAT_CLASS(Id, Compress)
#define VAZ_DEFINE_DECOMPRESS_CLASS(Id) VAZ_DEFINE_FORMAT_CLASS(Id, Decompress)
#define VAZ_DEFINE_UPDATE_CLASS(Id) VAZ_DEFINE_FORMAT_CLASS(Id, Update)
VAZ_COMPRESS_CLASSES(VAZ_DEFINE_COMPRESS_CLASS)
VAZ_DECOMPRESS_CLASSES(VAZ_DEFINE_DECOMPRESS_CLASS)
VAZ_UPDATE_CLASSES(VAZ_DEFINE_UPDATE_CLASS)

void RegisterBuiltinFormats(TVazCompressionArchiveFormats& Formats) {
// RegisterFormat sorts classes into separate lists by kind, so only the order within one kind
// affects lookups.
#define VAZ_REGISTER_COMPRESS_CLASS(Id) Formats.RegisterFormat(ClassOf<TVaz##Id##CompressArchive>());
#define VAZ_REGISTER_DECOMPRESS_CLASS(Id) Formats.RegisterFormat(ClassOf<TVaz##Id##DecompressArchive>());
#define VAZ_REGISTER_UPDATE_CLASS(Id) Formats.RegisterFormat(ClassOf<TVaz##Id##UpdateArchive>());
  VAZ_COMPRESS_CLASSES(VAZ_REGISTER_COMPRESS_CLASS)
  VAZ_DECOMPRESS_CLASSES(VAZ_REGISTER_DECOMPRESS_CLASS)
  VAZ_UPDATE_CLASSES(VAZ_REGISTER_UPDATE_CLASS)
}

namespace {

// A class answers to every short name of its format's row, and to its descriptor's own short
// name (a class registered from outside the table may have one).
bool AnswersToShortName(const TVazArchiveClassInfo& Class, std::string_view ShortName) {
  // The descriptor's own name is tried first, because a class from outside may have a name that no
  // table row knows.
  if (!Class.ShortName.empty() && SameText(Class.ShortName, ShortName)) return true;
  // Alternative names work through the row: "gz" finds the GZip row, and a class with that row's
  // class id matches even though its own short name is "gzip".
  const TVazFormatEntry* entry = FindFormatEntry(ShortName);
  return entry && Class.ArchiveCLSID == entry->ClassId();
}

// Returns the first match in registration order, or null when no class answers. The member pointer
// At and Count must belong to the same list.
template <class TClass>
TClass FindByShortName(int32_t Count, TClass (TVazCompressionArchiveFormats::*At)(int32_t) const,
                       const TVazCompressionArchiveFormats& Formats, std::string_view ShortName) {
  for (int32_t i = 0; i < Count; ++i) {
    TClass candidate = (Formats.*At)(i);
    if (AnswersToShortName(*candidate, ShortName)) return candidate;
  }
  return nullptr;
}

}  // namespace

TVazCompressArchiveClass FindCompressFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                       std::string_view ShortName) {
  return FindByShortName(Formats.CompressFormatCount(), &TVazCompressionArchiveFormats::CompressFormatAt, Formats,
                         ShortName);
}

// Each kind is searched on its own: of the built-in classes, "rar" finds one here but none among
// the compress or update classes.
TVazDecompressArchiveClass FindDecompressFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                           std::string_view ShortName) {
  return FindByShortName(Formats.DecompressFormatCount(), &TVazCompressionArchiveFormats::DecompressFormatAt,
                         Formats, ShortName);
}

TVazUpdateArchiveClass FindUpdateFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                   std::string_view ShortName) {
  return FindByShortName(Formats.UpdateFormatCount(), &TVazCompressionArchiveFormats::UpdateFormatAt, Formats,
                         ShortName);
}

}  // namespace vaz
