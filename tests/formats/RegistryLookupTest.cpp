// The built-in classes as the registry finds them: search order, overlapping masks, names
// without a dot, and the short names a front end lets the user type.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <vazarchive/formats/FormatCatalogue.h>
#include "WildCard.h"
#include "FormatTable.h"

namespace vaz {
namespace {

template <class TClassArray>
std::vector<std::string> NamesOf(const TClassArray& classes) {
  std::vector<std::string> names;
  for (const auto& c : classes) names.push_back(c->ClassName);
  return names;
}

// Turns a lookup that found nothing into an empty string: the handle is tested before -> is used,
// so the tests can compare a miss like any other result.
template <class TClass>
std::string NameOf(const TClass& c) {
  return c ? c->ClassName : "";
}

enum TKind { kCompress, kDecompress, kUpdate };

std::vector<std::string> FindAll(const TVazCompressionArchiveFormats& r, TKind kind, const std::string& name) {
  switch (kind) {
    case kCompress:
      return NamesOf(r.FindCompressFormats(name));
    case kDecompress:
      return NamesOf(r.FindDecompressFormats(name));
    case kUpdate:
      return NamesOf(r.FindUpdateFormats(name));
  }
  return {};
}

// Takes the single-result lookup, which is a separate call of the registry from the list that
// FindAll uses. The test runs both on each row to see that they agree on the first class.
std::string FindFirst(const TVazCompressionArchiveFormats& r, TKind kind, const std::string& name) {
  switch (kind) {
    case kCompress:
      return NameOf(r.FindCompressFormat(name));
    case kDecompress:
      return NameOf(r.FindDecompressFormat(name));
    case kUpdate:
      return NameOf(r.FindUpdateFormat(name));
  }
  return {};
}

struct TLookupCase {
  TKind Kind;
  std::string FileName;
  std::vector<std::string> Expected;  // every accepting class, in search order
};

// The readers expected for a name without a dot, in the order of the decompress list further down.
// The vector has to stand before LookupCases, which copies it while being initialized.
const std::vector<std::string> NoDotReaders = {
    "TVazElfDecompressArchive", "TVazMachoDecompressArchive", "TVazMubDecompressArchive",
    "TVazMslzDecompressArchive", "TVazAPMDecompressArchive",  "TVazUEFIsDecompressArchive"};

// Overlapping masks answer in registration order: for X.img the readers sit at positions 14, 21,
// 29 and 30 of the decompress list, counted from 0, hence Udf, Iso, Ntfs, Fat. X.xz has a writer
// but no reader here, because xz gets its reader only from RegisterLibraryFormats. In the README
// rows a dot in a folder name counts too, so /srv/files.d/README finds nothing while
// /srv/files/README finds the six.
const TLookupCase LookupCases[] = {
    {kUpdate, "X.zip", {"TVazZipUpdateArchive"}},
    {kUpdate, "X.jar", {"TVazZipUpdateArchive"}},
    {kUpdate, "X.crx", {"TVazZipUpdateArchive"}},
    {kUpdate, "X.docx", {"TVazZipUpdateArchive"}},
    {kUpdate, "X.7z", {"TVaz7zUpdateArchive"}},
    {kUpdate, "X.tar", {"TVazTarUpdateArchive"}},
    {kUpdate, "X.gz", {"TVazGZipUpdateArchive"}},
    {kUpdate, "X.gzip", {"TVazGZipUpdateArchive"}},
    {kUpdate, "X.tgz", {"TVazGZipUpdateArchive"}},
    {kUpdate, "X.bz2", {"TVazBZ2UpdateArchive"}},
    {kUpdate, "X.bzip2", {"TVazBZ2UpdateArchive"}},
    {kUpdate, "X.tbz2", {"TVazBZ2UpdateArchive"}},
    {kUpdate, "X.rar", {}},
    {kUpdate, "X.xz", {}},
    {kCompress, "X.xz", {"TVazXzCompressArchive"}},
    {kDecompress, "X.xz", {}},
    {kDecompress, "X.rar", {"TVazRarDecompressArchive"}},
    // The last extension decides, never an inner one.
    {kUpdate, "X.tar.gz", {"TVazGZipUpdateArchive"}},
    {kCompress, "X.tar.gz", {"TVazGZipCompressArchive"}},
    {kDecompress, "X.tar.gz", {"TVazGZipDecompressArchive"}},
    {kUpdate, "X.ZIP", {"TVazZipUpdateArchive"}},
    {kUpdate, "x.Zip", {"TVazZipUpdateArchive"}},
    {kUpdate, "X.zip.bak", {}},
    {kDecompress, "X.zip.bak", {}},
    {kDecompress, "X.iso", {"TVazUdfDecompressArchive", "TVazIsoDecompressArchive"}},
    {kDecompress,
     "X.img",
     {"TVazUdfDecompressArchive", "TVazIsoDecompressArchive", "TVazNtfsDecompressArchive", "TVazFatDecompressArchive"}},
    {kDecompress, "X.swf", {"TVazSwfDecompressArchive", "TVazSwfcDecompressArchive"}},
    {kCompress, "X.swf", {"TVazSwfcCompressArchive"}},
    {kUpdate, "X.swf", {"TVazSwfcUpdateArchive"}},
    {kCompress, "X.wim", {"TVazWimCompressArchive"}},
    {kUpdate, "X.wim", {}},
    {kDecompress, "README", NoDotReaders},
    {kDecompress, "/srv/files/README", NoDotReaders},
    {kDecompress, "/srv/files.d/README", {}},
    {kCompress, "README", {}},
    {kDecompress, "X.tbz", {"TVazBZ2DecompressArchive"}},
    {kDecompress, "X.tpz", {"TVazGZipDecompressArchive"}},
    {kDecompress, "X.taz", {"TVazZDecompressArchive"}},
    {kCompress, "X.txz", {"TVazXzCompressArchive"}},
    {kDecompress, "X.vhd", {"TVazVhdDecompressArchive"}},
    {kDecompress, "setup.msi", {"TVazCompoundDecompressArchive"}},
    {kDecompress, "X.deb", {"TVazDebDecompressArchive"}},
};

TEST(RegistryLookup, FindsTheBuiltInClassesInSearchOrder) {
  TVazCompressionArchiveFormats registry;
  for (const TLookupCase& c : LookupCases) {
    SCOPED_TRACE(c.FileName);
    EXPECT_EQ(FindAll(registry, c.Kind, c.FileName), c.Expected);
    // The first match must be the front of the full list. front() on an empty vector is undefined,
    // so a row without classes expects the empty name that NameOf gives.
    EXPECT_EQ(FindFirst(registry, c.Kind, c.FileName), c.Expected.empty() ? "" : c.Expected.front());
  }
}

// The order is fixed here because it decides which class a first-match lookup returns: Udf stands
// before Iso, so X.iso gives the Udf reader. Moving a class can change such answers wherever masks
// overlap.
TEST(RegistryLookup, RegistersEightCompressFortyFourDecompressSixUpdateClassesInOrder) {
  TVazCompressionArchiveFormats registry;
  const std::vector<std::string> compress = {
      "TVazZipCompressArchive", "TVazBZ2CompressArchive", "TVaz7zCompressArchive",   "TVazTarCompressArchive",
      "TVazGZipCompressArchive", "TVazXzCompressArchive", "TVazSwfcCompressArchive", "TVazWimCompressArchive"};
  // Only the varying part of each name; the loop below puts TVaz before it and DecompressArchive
  // after it, so BZ2 becomes TVazBZ2DecompressArchive.
  const std::vector<std::string> decompress = {
      "Zip",  "BZ2", "Rar",  "Arj",  "Z",        "Lzh",  "7z",   "Cab",   "Nsis",  "Lzma",     "Lzma86",
      "Pe",   "Elf", "Macho", "Udf", "Xar",      "Mub",  "Hfs",  "Dmg",   "Compound", "Wim",   "Iso",
      "Chm",  "Split", "Rpm", "Deb", "Cpio",     "Tar",  "GZip", "Ntfs",  "Fat",   "Mbr",      "Vhd",
      "Mslz", "Flv", "Swf",  "Swfc", "APM",      "Ppmd", "TE",   "UEFIc", "UEFIs", "SquashFS", "CramFS"};
  const std::vector<std::string> update = {"TVazZipUpdateArchive", "TVazBZ2UpdateArchive",
                                           "TVaz7zUpdateArchive",  "TVazTarUpdateArchive",
                                           "TVazGZipUpdateArchive", "TVazSwfcUpdateArchive"};

  // The loops below index both the registry and these vectors up to the fixed counts, so a wrong
  // count ends the test before an index can run out of range.
  ASSERT_EQ(registry.CompressFormatCount(), 8);
  ASSERT_EQ(registry.DecompressFormatCount(), 44);
  ASSERT_EQ(registry.UpdateFormatCount(), 6);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(registry.CompressFormatAt(i)->ClassName, compress[i]);
  for (int32_t i = 0; i < 44; ++i)
    EXPECT_EQ(registry.DecompressFormatAt(i)->ClassName, "TVaz" + decompress[i] + "DecompressArchive");
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(registry.UpdateFormatAt(i)->ClassName, update[i]);
}

TEST(RegistryLookup, FindsClassesByShortName) {
  TVazCompressionArchiveFormats registry;
  struct TShortNameCase {
    std::string ShortName;
    std::string Compress, Decompress, Update;
  };
  // Some formats answer to more than one name (gz and gzip), and case makes no difference. swf and
  // swfc have the same mask but are told apart here: swf has only a reader, while swfc has all
  // three kinds. An empty cell means that no class of that kind is expected.
  const TShortNameCase cases[] = {
      {"zip", "TVazZipCompressArchive", "TVazZipDecompressArchive", "TVazZipUpdateArchive"},
      {"ZIP", "TVazZipCompressArchive", "TVazZipDecompressArchive", "TVazZipUpdateArchive"},
      {"gzip", "TVazGZipCompressArchive", "TVazGZipDecompressArchive", "TVazGZipUpdateArchive"},
      {"gz", "TVazGZipCompressArchive", "TVazGZipDecompressArchive", "TVazGZipUpdateArchive"},
      {"bzip2", "TVazBZ2CompressArchive", "TVazBZ2DecompressArchive", "TVazBZ2UpdateArchive"},
      {"bz2", "TVazBZ2CompressArchive", "TVazBZ2DecompressArchive", "TVazBZ2UpdateArchive"},
      {"7z", "TVaz7zCompressArchive", "TVaz7zDecompressArchive", "TVaz7zUpdateArchive"},
      {"xz", "TVazXzCompressArchive", "", ""},
      {"rar", "", "TVazRarDecompressArchive", ""},
      {"swf", "", "TVazSwfDecompressArchive", ""},
      {"swfc", "TVazSwfcCompressArchive", "TVazSwfcDecompressArchive", "TVazSwfcUpdateArchive"},
      {"macho", "", "TVazMachoDecompressArchive", ""},
      {"squashfs", "", "TVazSquashFSDecompressArchive", ""},
      {"te", "", "TVazTEDecompressArchive", ""},
      {"nosuch", "", "", ""},
      {"", "", "", ""},
  };
  for (const TShortNameCase& c : cases) {
    SCOPED_TRACE(c.ShortName);
    EXPECT_EQ(NameOf(FindCompressFormatByShortName(registry, c.ShortName)), c.Compress);
    EXPECT_EQ(NameOf(FindDecompressFormatByShortName(registry, c.ShortName)), c.Decompress);
    EXPECT_EQ(NameOf(FindUpdateFormatByShortName(registry, c.ShortName)), c.Update);
  }
}

TEST(RegistryLookup, EveryFormatRowHasAUniqueShortNameAndClassId) {
  std::set<uint8_t> ids;
  for (const TVazFormatEntry* entry : FormatEntries()) {
    // insert reports false in second when the id is already in the set, so two rows sharing a
    // class id fail at the later one.
    EXPECT_TRUE(ids.insert(entry->ClassIdByte).second) << entry->Name;
    // Each alias is looked up again and must lead back to its own row. If two rows claimed the
    // same name, the lookup could return only one of them and the other would fail.
    for (const std::string& name : SplitMaskList(entry->ShortNames)) EXPECT_EQ(FindFormatEntry(name), entry) << name;
  }
  EXPECT_EQ(FormatEntries().size(), 45u);
}

}  // namespace
}  // namespace vaz
