#pragma once
// The formats the engine knows: one row each, holding everything by which the formats differ
// at class level. The classes of one format (compress, decompress, update) share its row. The
// rows stand in the order the readers are searched, the write-only Xz last; the order in which
// the writers are searched is given beside the registration (FormatCatalogue.cpp).
#include <cstdint>
#include <span>
#include <string_view>

#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/platform/Guid.h>
#include "Interfaces.h"

namespace vaz {

struct TVazFormatEntry {
  // ';'-separated names a user may type for the format ("gzip;gz"); the first is the main one.
  std::string_view ShortNames;
  std::string_view Name;
  std::string_view Masks;
  std::string_view SubExtensions;
  // The byte that tells the library's format handlers apart.
  uint8_t ClassIdByte;
  bool MultipleItems;

  TGUID ClassId() const { return SevenzipFormatClassId(ClassIdByte); }
};

// X(Id, short names, display name, masks, sub-extensions, class id byte, several items)
// Several masks overlap ("*.iso", "*.img", "*.swf", and "*." for names without a dot); the
// row order decides which reader a lookup by name returns first.
#define VAZ_FORMAT_ROWS(X)                                                                                      \
  X(Zip, "zip", "Zip archive",                                                                                  \
    "*.zip;*.jar;*.ear;*.war;*.cbz;*.apk;*.wsz;*.wal;*.xpi;*.crx;*.dfsz;*.pcv;*.bsz;*.mskin;*.wmz;*.ipa;"      \
    "*.docx;*.xlsx;*.pptx;*.sxw;*.sxi;*.sxt;*.sxd;*.sxc;*.sxm;*.sxg;*.stw;*.sti;*.std;*.stc;*.odh;*.odd;"      \
    "*.odt;*.odm;*.ods;*.ots;*.odg;*.otg;*.odp;*.otp;*.odf;*.odb",                                              \
    "", 0x01, true)                                                                                             \
  X(BZ2, "bzip2;bz2", "BZip2 archive", "*.bz2;*.bzip2;*.tbz2;*.tbz", ".tbz2=.tar;.tbz=.tar", 0x02, true)       \
  X(Rar, "rar", "Rar archive", "*.rar;*.r00;*.cbr", "", 0x03, true)                                             \
  X(Arj, "arj", "Arj archive", "*.arj", "", 0x04, true)                                                         \
  X(Z, "z", "Z archive", "*.z;*.taz", ".taz=.tar", 0x05, true)                                                  \
  X(Lzh, "lzh", "Lzh archive", "*.lzh;*.lha", "", 0x06, true)                                                   \
  X(7z, "7z", "7z archive", "*.7z", "", 0x07, true)                                                             \
  X(Cab, "cab", "Cab archive", "*.cab;*.fwp", "", 0x08, true)                                                   \
  X(Nsis, "nsis", "Nsis archive", "*.nsis", "", 0x09, true)                                                     \
  X(Lzma, "lzma", "Lzma archive", "*.lzma", "", 0x0A, false)                                                    \
  X(Lzma86, "lzma86", "Lzma86 archive", "*.lzma86", "", 0x0B, false)                                            \
  X(Pe, "pe", "Pe archive", "*.exe;*.dll;*.sys;*.bpl", "", 0xDD, true)                                          \
  X(Elf, "elf", "Elf archive", "*.", "", 0xDE, true)                                                            \
  X(Macho, "macho", "Mach-O archive", "*.", "", 0xDF, true)                                                     \
  X(Udf, "udf", "Udf archive", "*.iso;*.img", "", 0xE0, true)                                                   \
  X(Xar, "xar", "Xar archive", "*.xar;*.safariextz", "", 0xE1, true)                                            \
  X(Mub, "mub", "Mub archive", "*.", "", 0xE2, true)                                                            \
  X(Hfs, "hfs", "Hfs archive", "*.hfs", "", 0xE3, true)                                                         \
  X(Dmg, "dmg", "Dmg archive", "*.dmg", "", 0xE4, true)                                                         \
  X(Compound, "compound", "Compound archive", "*.msi;*.msp;*.doc;*.xls;*.ppt", "", 0xE5, true)                  \
  X(Wim, "wim", "Wim archive", "*.wim;*.swm", "", 0xE6, true)                                                   \
  X(Iso, "iso", "Iso archive", "*.iso;*.img", "", 0xE7, true)                                                   \
  X(Chm, "chm", "Chm archive", "*.chm;*.chi;*.chq;*.chw;*.hxs;*.hxi;*.hxr;*.hxq;*.hxw;*.lit", "", 0xE9, true)   \
  X(Split, "split", "Split archive", "*.001", "", 0xEA, true)                                                    \
  X(Rpm, "rpm", "Rpm archive", "*.rpm", "", 0xEB, true)                                                         \
  X(Deb, "deb", "Deb archive", "*.deb", "", 0xEC, true)                                                         \
  X(Cpio, "cpio", "Cpio archive", "*.cpio", "", 0xED, true)                                                     \
  X(Tar, "tar", "Tar archive", "*.tar", "", 0xEE, true)                                                         \
  X(GZip, "gzip;gz", "GZip archive", "*.gz;*.gzip;*.tgz;*.tpz", ".tgz=.tar;.tpz=.tar", 0xEF, true)              \
  X(Ntfs, "ntfs", "Ntfs archive", "*.ntfs;*.img", "", 0xD9, true)                                               \
  X(Fat, "fat", "Fat archive", "*.fat;*.img", "", 0xDA, true)                                                   \
  X(Mbr, "mbr", "Mbr archive", "*.mbr", "", 0xDB, true)                                                         \
  X(Vhd, "vhd", "Vhd archive", "*.vhd", ".vhd=.mbr", 0xDC, true)                                                \
  X(Mslz, "mslz", "MsLZ archive", "*.", "", 0xD5, true)                                                         \
  X(Flv, "flv", "Flv archive", "*.flv", "", 0xD6, true)                                                         \
  X(Swf, "swf", "Swf archive", "*.swf", "", 0xD7, true)                                                         \
  X(Swfc, "swfc", "Swf archive", "*.swf", "", 0xD8, true)                                                       \
  X(APM, "apm", "APM archive", "*.", "", 0xD4, true)                                                            \
  X(Ppmd, "ppmd", "PPMD archive", "*.pmd", "", 0x0D, true)                                                      \
  X(TE, "te", "Terse Executable", "*.te", "", 0xCF, true)                                                       \
  X(UEFIc, "uefic", "UEFIc archive", "*.scap", "", 0xD0, true)                                                  \
  X(UEFIs, "uefis", "UEFIs archive", "*.", "", 0xD1, true)                                                      \
  X(SquashFS, "squashfs", "SquashFS archive", "*.squashfs", "", 0xD2, true)                                     \
  X(CramFS, "cramfs", "CramFS archive", "*.cramfs", "", 0xD3, true)                                             \
  X(Xz, "xz", "Xz archive", "*.xz;*.txz", ".txz=.tar", 0x0C, true)

#define VAZ_FORMAT_ENTRY(Id, Short, Name, Masks, Sub, Byte, Several) \
  inline constexpr TVazFormatEntry Vaz##Id##Format{Short, Name, Masks, Sub, Byte, Several};
VAZ_FORMAT_ROWS(VAZ_FORMAT_ENTRY)
#undef VAZ_FORMAT_ENTRY

// Every row, in table order.
std::span<const TVazFormatEntry* const> FormatEntries();

// The row one of whose short names is ShortName (letter case ignored), or null.
const TVazFormatEntry* FindFormatEntry(std::string_view ShortName);

// The class-level facts of a format row, written into a descriptor (FormatCatalogue.cpp).
void DescribeFormat(TVazArchiveClassInfo& Class, const TVazFormatEntry& Format);

}  // namespace vaz
