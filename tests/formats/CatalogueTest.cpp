// Class-level facts of the format classes, and that each class id names a handler of the
// real library that can do what the class's kind needs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <vazarchive/VazCompression.h>
#include "ComPtr.h"
#include "Interfaces.h"
#include "Library.h"
#include "FormatTable.h"

namespace vaz {
namespace {

// Lists the compress, then the decompress, then the update classes, each group in registry order.
// A format appears once for each kind it is registered for, so a fresh registry gives 8 + 44 + 6 =
// 58 entries, and several of them can share one short name.
std::vector<const TVazArchiveClassInfo*> AllClasses(const TVazCompressionArchiveFormats& r) {
  std::vector<const TVazArchiveClassInfo*> all;
  for (int32_t i = 0; i < r.CompressFormatCount(); ++i) all.push_back(r.CompressFormatAt(i).Info());
  for (int32_t i = 0; i < r.DecompressFormatCount(); ++i) all.push_back(r.DecompressFormatAt(i).Info());
  for (int32_t i = 0; i < r.UpdateFormatCount(); ++i) all.push_back(r.UpdateFormatAt(i).Info());
  return all;
}

TEST(Catalogue, ClassesOfOneFormatShareItsFacts) {
  TVazCompressionArchiveFormats registry;
  std::map<std::string, const TVazArchiveClassInfo*> byFormat;  // by short name
  for (const TVazArchiveClassInfo* c : AllClasses(registry)) {
    SCOPED_TRACE(c->ClassName);
    // An empty name would put unrelated formats under one key, so the test stops here.
    ASSERT_FALSE(c->ShortName.empty());
    // emplace leaves an existing entry alone, so the first class met for a short name stays the
    // reference. For zip that is the compress class; its decompress and update classes come later
    // and are compared with it.
    auto [it, first] = byFormat.emplace(c->ShortName, c);
    if (first) continue;
    EXPECT_EQ(c->ArchiveName, it->second->ArchiveName);
    EXPECT_EQ(c->ArchiveExtensions, it->second->ArchiveExtensions);
    EXPECT_EQ(c->ArchiveSubExtensions, it->second->ArchiveSubExtensions);
    EXPECT_EQ(c->ArchiveCLSID, it->second->ArchiveCLSID);
    EXPECT_EQ(c->MultipleItemContainer, it->second->MultipleItemContainer);
  }
  // The 44 built-in readers each stand for a format of their own, and xz adds one that has only a
  // compress class: 44 + 1 = 45.
  EXPECT_EQ(byFormat.size(), 45u);
}

TEST(Catalogue, FactsThatSetFormatsApart) {
  struct TFact {
    std::string ClassName, Name, Masks, SubExtensions;
    uint8_t ClassIdByte;
    bool Several;
  };
  const TFact facts[] = {
      {"TVazBZ2CompressArchive", "BZip2 archive", "*.bz2;*.bzip2;*.tbz2;*.tbz", ".tbz2=.tar;.tbz=.tar", 0x02, true},
      {"TVazGZipUpdateArchive", "GZip archive", "*.gz;*.gzip;*.tgz;*.tpz", ".tgz=.tar;.tpz=.tar", 0xEF, true},
      {"TVazZDecompressArchive", "Z archive", "*.z;*.taz", ".taz=.tar", 0x05, true},
      {"TVazXzCompressArchive", "Xz archive", "*.xz;*.txz", ".txz=.tar", 0x0C, true},
      {"TVazVhdDecompressArchive", "Vhd archive", "*.vhd", ".vhd=.mbr", 0xDC, true},
      {"TVazLzmaDecompressArchive", "Lzma archive", "*.lzma", "", 0x0A, false},
      {"TVazLzma86DecompressArchive", "Lzma86 archive", "*.lzma86", "", 0x0B, false},
      {"TVazSwfDecompressArchive", "Swf archive", "*.swf", "", 0xD7, true},
      {"TVazSwfcUpdateArchive", "Swf archive", "*.swf", "", 0xD8, true},
      {"TVazTEDecompressArchive", "Terse Executable", "*.te", "", 0xCF, true},
      {"TVazMachoDecompressArchive", "Mach-O archive", "*.", "", 0xDF, true},
      {"TVazMslzDecompressArchive", "MsLZ archive", "*.", "", 0xD5, true},
      {"TVaz7zUpdateArchive", "7z archive", "*.7z", "", 0x07, true},
      {"TVazCramFSDecompressArchive", "CramFS archive", "*.cramfs", "", 0xD3, true},
  };
  TVazCompressionArchiveFormats registry;
  std::map<std::string, const TVazArchiveClassInfo*> byName;
  for (const TVazArchiveClassInfo* c : AllClasses(registry)) byName[c->ClassName] = c;
  for (const TFact& f : facts) {
    SCOPED_TRACE(f.ClassName);
    // operator[] below would insert a null pointer for an unknown name, and the same line would
    // dereference it, so a missing class has to end the test here.
    ASSERT_TRUE(byName.count(f.ClassName));
    const TVazArchiveClassInfo& c = *byName[f.ClassName];
    EXPECT_EQ(c.ArchiveName, f.Name);
    EXPECT_EQ(c.ArchiveExtensions, f.Masks);
    EXPECT_EQ(c.ArchiveSubExtensions, f.SubExtensions);
    EXPECT_EQ(c.MultipleItemContainer, f.Several);
    // The fourteenth of the sixteen stored bytes is the one that differs.
    EXPECT_EQ(GUIDToString(c.ArchiveCLSID),
              GUIDToString(TGUID{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, f.ClassIdByte, 0, 0}}));
    // A GUID starts with fields of 4, 2 and 2 bytes, so index 13 is the sixth of the eight bytes
    // that follow (13 - 8 = 5). Reading the raw memory checks the stored layout as well as the
    // printed form.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&c.ArchiveCLSID)[13], f.ClassIdByte);
  }
  // Only the two Lzma formats hold a single item.
  for (const TVazArchiveClassInfo* c : AllClasses(registry))
    EXPECT_EQ(c->MultipleItemContainer, c->ArchiveName.rfind("Lzma", 0) != 0) << c->ClassName;
}

// Parent is compared by address, so a descriptor must point at the very object that
// StaticClassInfo() returns; an equal copy would fail.
TEST(Catalogue, EachClassDerivesFromItsSevenzipBase) {
  TVazCompressionArchiveFormats registry;
  for (int32_t i = 0; i < registry.CompressFormatCount(); ++i)
    EXPECT_EQ(registry.CompressFormatAt(i)->Parent, &TVazSevenzipCompressArchive::StaticClassInfo());
  for (int32_t i = 0; i < registry.DecompressFormatCount(); ++i)
    EXPECT_EQ(registry.DecompressFormatAt(i)->Parent, &TVazSevenzipDecompressArchive::StaticClassInfo());
  for (int32_t i = 0; i < registry.UpdateFormatCount(); ++i)
    EXPECT_EQ(registry.UpdateFormatAt(i)->Parent, &TVazSevenzipUpdateArchive::StaticClassInfo());
}

// Readers need a handler that opens, writers one that writes.
TEST(Catalogue, EveryClassIdNamesAHandlerOfTheLibrary) {
  ASSERT_TRUE(LoadSevenzipLibrary()) << SevenzipLoadError();
  TVazCompressionArchiveFormats registry;
  auto creates = [](const TGUID& classId, const TGUID& iid) {
    void* object = nullptr;
    HRESULT hr = SevenzipFunctions().CreateObject(&classId, &iid, &object);
    // The object comes with a reference that the caller owns. It is given back before the result
    // is judged, so a probe leaks nothing.
    if (object) static_cast<IUnknown*>(object)->Release();
    return hr == S_OK && object != nullptr;
  };
  for (int32_t i = 0; i < registry.DecompressFormatCount(); ++i)
    EXPECT_TRUE(creates(registry.DecompressFormatAt(i)->ArchiveCLSID, IInArchive::IID))
        << registry.DecompressFormatAt(i)->ClassName;
  // Update classes need no loop of their own: each of the six formats also has a compress and a
  // decompress class, and ClassesOfOneFormatShareItsFacts checks that they share the class id.
  for (int32_t i = 0; i < registry.CompressFormatCount(); ++i) {
    const TVazArchiveClassInfo& c = *registry.CompressFormatAt(i);
    // The library reads compressed Swf files but has no writer for them; the Swfc writers
    // are catalogued all the same and report the library's refusal when used.
    bool writable = c.ArchiveCLSID != VazSwfcFormat.ClassId();
    // Comparing with writable works in both directions: for Swfc the creation has to fail, so a
    // library that gained such a writer would show up here as well.
    EXPECT_EQ(creates(c.ArchiveCLSID, IOutArchive::IID), writable) << c.ClassName;
  }
}

}  // namespace
}  // namespace vaz
