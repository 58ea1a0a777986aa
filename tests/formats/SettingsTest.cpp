// The settings each class offers, its defaults, the checks of the setters and the values a
// compression level derives. Every registered class is created and read whole.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "FormatTestSupport.h"
#include "SettingsSnapshot.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/model/Errors.h>

namespace vaz {
namespace {

using formats_test::ReadSettings;
using formats_test::TempFolderTest;
using formats_test::TSettingsSnapshot;

// Both units are unsigned 32-bit like the dictionary field; the largest size used below, 64 * MiB
// = 67108864, fits.
constexpr uint32_t KiB = 1024;
constexpr uint32_t MiB = 1024 * KiB;
const std::vector<uint32_t> ZeroAndOne = {0, 1};

class Settings : public TempFolderTest {};

// Searches the compress, decompress and update lists in that order and creates the first class
// whose name matches, with the same arguments for each list. An unknown name records a failure and
// gives null, so the loops over class names assert the result before they use it. The registry is
// a local, and the returned archive outlives it.
std::unique_ptr<TVazCompressionArchive> CreateByName(const std::string& className, const std::string& fileName) {
  TVazCompressionArchiveFormats registry;
  for (int32_t i = 0; i < registry.CompressFormatCount(); ++i)
    if (registry.CompressFormatAt(i)->ClassName == className) return registry.CompressFormatAt(i).Create(fileName, 0, false);
  for (int32_t i = 0; i < registry.DecompressFormatCount(); ++i)
    if (registry.DecompressFormatAt(i)->ClassName == className)
      return registry.DecompressFormatAt(i).Create(fileName, 0, false);
  for (int32_t i = 0; i < registry.UpdateFormatCount(); ++i)
    if (registry.UpdateFormatAt(i)->ClassName == className) return registry.UpdateFormatAt(i).Create(fileName, 0, false);
  ADD_FAILURE() << "no class " << className;
  return nullptr;
}

// The writing and the updating class differ in their method set alone, so that is the only
// parameter. Passes 3 and algorithm 1 are also what level 7 derives for Deflate in the coupling
// table. The dictionary of 900000 is not a Deflate value: Deflate levels leave it alone.
TSettingsSnapshot ZipDefaults(uint8_t supportedMethods) {
  TSettingsSnapshot s;
  s.Threads = 1;
  s.Level = 7;
  s.Method = cmDeflate;
  s.SupportedMethods = supportedMethods;
  s.Encryption = emZipCrypto;
  // Bits 0 to 4 are set, one for each of five encryption methods. The refused cases use 5, the
  // first value without a bit.
  s.SupportedEncryption = 0x1F;
  s.Dictionary = 900000;
  s.Passes = 3;
  s.Algorithm = 1;
  s.SupportedAlgorithms = ZeroAndOne;
  return s;
}

// Two passes at level 7, where Zip with Deflate and GZip have three. Method and algorithm stay
// empty because these classes do not offer them.
TSettingsSnapshot BZip2Defaults() {
  TSettingsSnapshot s;
  s.Threads = 1;
  s.Level = 7;
  s.Dictionary = 900000;
  s.Passes = 2;
  return s;
}

// Only the compressing class offers the solid interface. For the updating class both solid fields
// must stay empty, since a value of false there would claim that the setting exists.
TSettingsSnapshot SevenZipDefaults(bool solid) {
  TSettingsSnapshot s;
  s.Threads = 1;
  s.Level = 6;
  s.Dictionary = 16 * MiB;
  s.RemoveSfx = false;
  s.CompressHeader = false;
  s.CompressHeaderFull = false;
  s.EncryptHeader = false;
  s.SaveCreation = true;
  s.SaveLastAccess = true;
  s.SaveLastWrite = true;
  if (solid) {
    // This is 2^32 - 1, held as a positive number in the signed 64-bit field. It is therefore
    // distinct from the -1 that a later test stores in the same setting.
    s.SolidBlockSize = 4294967295;
    s.SolidExtension = false;
  }
  return s;
}

// Threads, method and dictionary stay empty: the comparison fails if a GZip class begins to offer
// one of them.
TSettingsSnapshot GZipDefaults() {
  TSettingsSnapshot s;
  s.Level = 7;
  s.Passes = 3;
  s.Algorithm = 1;
  s.SupportedAlgorithms = ZeroAndOne;
  return s;
}

// Shared by the Zip, BZip2 and 7z readers, whose one setting is the thread count.
TSettingsSnapshot ThreadsOnly() {
  TSettingsSnapshot s;
  s.Threads = 1;
  return s;
}

// The supported set has the single bit of LZMA2. It describes what is offered and does not limit
// the setter, as the test of unchecked values shows with cmCopy.
TSettingsSnapshot XzDefaults() {
  TSettingsSnapshot s;
  s.Method = cmLZMA2;
  s.SupportedMethods = 1u << cmLZMA2;
  s.Level = 5;
  return s;
}

// Bits of the supported method sets: Zip writing offers PPMd, updating does not.
constexpr uint8_t ZipCompressMethodBits = (1u << cmCopy) | (1u << cmDeflate) | (1u << cmDeflate64) |
                                          (1u << cmBZip2) | (1u << cmLZMA) | (1u << cmPPMd);
// The complement has all the high bits of an unsigned int set; the AND with the 8-bit set clears
// them again, so the result fits uint8_t. LZMA2 is in neither set, which is why both Zip classes
// appear with it among the refused cases.
constexpr uint8_t ZipUpdateMethodBits = ZipCompressMethodBits & ~(1u << cmPPMd);

// Classes not named here have no settings at all.
const std::map<std::string, TSettingsSnapshot>& ExpectedDefaults() {
  // Built once, at the first call, and keyed by the exact ClassName. A registered class that gains
  // a setting needs an entry here, because a missing name is compared with an empty snapshot.
  static const std::map<std::string, TSettingsSnapshot> defaults = {
      {"TVazZipCompressArchive", ZipDefaults(ZipCompressMethodBits)},
      {"TVazZipUpdateArchive", ZipDefaults(ZipUpdateMethodBits)},
      {"TVazBZ2CompressArchive", BZip2Defaults()},
      {"TVazBZ2UpdateArchive", BZip2Defaults()},
      {"TVaz7zCompressArchive", SevenZipDefaults(true)},
      {"TVaz7zUpdateArchive", SevenZipDefaults(false)},
      {"TVazGZipCompressArchive", GZipDefaults()},
      {"TVazGZipUpdateArchive", GZipDefaults()},
      {"TVazXzCompressArchive", XzDefaults()},
      {"TVazZipDecompressArchive", ThreadsOnly()},
      {"TVazBZ2DecompressArchive", ThreadsOnly()},
      {"TVaz7zDecompressArchive", ThreadsOnly()},
  };
  return defaults;
}

// Walks the three lists in the same order as CreateByName. The names are stored as strings of
// their own, so they stay valid after the local registry is gone.
std::vector<std::string> AllClassNames() {
  TVazCompressionArchiveFormats registry;
  std::vector<std::string> names;
  for (int32_t i = 0; i < registry.CompressFormatCount(); ++i) names.push_back(registry.CompressFormatAt(i)->ClassName);
  for (int32_t i = 0; i < registry.DecompressFormatCount(); ++i)
    names.push_back(registry.DecompressFormatAt(i)->ClassName);
  for (int32_t i = 0; i < registry.UpdateFormatCount(); ++i) names.push_back(registry.UpdateFormatAt(i)->ClassName);
  return names;
}

TEST_F(Settings, EveryClassOffersItsSettingsWithTheirDefaults) {
  const auto& expected = ExpectedDefaults();
  std::vector<std::string> names = AllClassNames();
  // The count covers all three lists together and stops the test before the loop, so a class added
  // or lost is noticed even if it has no settings. A change to the catalogue has to change this
  // number too.
  ASSERT_EQ(names.size(), 58u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto archive = CreateByName(name, Path("x.bin"));
    ASSERT_TRUE(archive);
    auto it = expected.find(name);
    // The whole snapshot is compared, so a setting offered unexpectedly fails just as a wrong
    // default does.
    EXPECT_EQ(ReadSettings(*archive), it == expected.end() ? TSettingsSnapshot{} : it->second);
  }
}

// What a level derives. A field left empty in a row keeps the value it had before the call.
struct TCouplingCase {
  // The table fills the fields by position: class, method set beforehand, level, then the derived
  // passes, dictionary and algorithm. The row with cmBZip2, 4, 1, 500000, {} selects BZip2, sets
  // level 4 and expects one pass, a dictionary of 500000 and an unchanged algorithm.
  std::string ClassName;
  std::optional<TVazCompressionMethod> MethodFirst;
  uint32_t Level;
  // An empty value and 0 mean different things here: {} expects the old value to stay, while 0
  // expects the level to have set 0.
  std::optional<uint32_t> Passes, Dictionary, Algorithm;
};

// The rows sit on both sides of the steps where a derived value changes. With Deflate, passes are
// 10 at level 9, 3 at 8 and 7, and 1 from 6 down, while the algorithm drops from 1 to 0 between
// levels 5 and 4. With LZMA the dictionary goes from 64 MiB at 9 to 32 MiB at 8 and 7, 16 MiB at 6
// and 5, 1 MiB at 4 and 3, and 64 KiB at 2 and 0.
const TCouplingCase CouplingCases[] = {
    // Zip with Deflate (the default) and Deflate64: passes and algorithm follow the level.
    {"TVazZipCompressArchive", {}, 9, 10, {}, 1},
    {"TVazZipCompressArchive", {}, 8, 3, {}, 1},
    {"TVazZipCompressArchive", {}, 7, 3, {}, 1},
    {"TVazZipCompressArchive", {}, 6, 1, {}, 1},
    {"TVazZipCompressArchive", {}, 5, 1, {}, 1},
    {"TVazZipCompressArchive", {}, 4, 1, {}, 0},
    {"TVazZipCompressArchive", {}, 0, 1, {}, 0},
    {"TVazZipUpdateArchive", {}, 9, 10, {}, 1},
    {"TVazZipUpdateArchive", {}, 4, 1, {}, 0},
    {"TVazZipCompressArchive", cmDeflate64, 9, 10, {}, 1},
    {"TVazZipUpdateArchive", cmDeflate64, 3, 1, {}, 0},
    // Zip with BZip2: passes and block size.
    {"TVazZipCompressArchive", cmBZip2, 9, 7, 900000, {}},
    {"TVazZipCompressArchive", cmBZip2, 7, 2, 900000, {}},
    {"TVazZipCompressArchive", cmBZip2, 6, 1, 900000, {}},
    {"TVazZipCompressArchive", cmBZip2, 5, 1, 900000, {}},
    {"TVazZipCompressArchive", cmBZip2, 4, 1, 500000, {}},
    {"TVazZipCompressArchive", cmBZip2, 3, 1, 500000, {}},
    {"TVazZipUpdateArchive", cmBZip2, 2, 1, 100000, {}},
    {"TVazZipCompressArchive", cmBZip2, 0, 1, 100000, {}},
    // Zip with LZMA: dictionary and algorithm, passes untouched.
    {"TVazZipCompressArchive", cmLZMA, 9, {}, 64 * MiB, 1},
    {"TVazZipCompressArchive", cmLZMA, 8, {}, 32 * MiB, 1},
    {"TVazZipCompressArchive", cmLZMA, 7, {}, 32 * MiB, 1},
    {"TVazZipUpdateArchive", cmLZMA, 6, {}, 16 * MiB, 1},
    {"TVazZipCompressArchive", cmLZMA, 5, {}, 16 * MiB, 1},
    {"TVazZipCompressArchive", cmLZMA, 4, {}, 1 * MiB, 0},
    {"TVazZipCompressArchive", cmLZMA, 3, {}, 1 * MiB, 0},
    {"TVazZipCompressArchive", cmLZMA, 2, {}, 64 * KiB, 0},
    {"TVazZipUpdateArchive", cmLZMA, 0, {}, 64 * KiB, 0},
    // Zip with Copy or PPMd: the level derives nothing.
    {"TVazZipCompressArchive", cmCopy, 9, {}, {}, {}},
    {"TVazZipCompressArchive", cmCopy, 0, {}, {}, {}},
    {"TVazZipCompressArchive", cmPPMd, 1, {}, {}, {}},
    // BZip2.
    {"TVazBZ2CompressArchive", {}, 9, 7, 900000, {}},
    {"TVazBZ2CompressArchive", {}, 8, 2, 900000, {}},
    {"TVazBZ2CompressArchive", {}, 6, 1, 900000, {}},
    {"TVazBZ2UpdateArchive", {}, 5, 1, 900000, {}},
    {"TVazBZ2CompressArchive", {}, 4, 1, 500000, {}},
    {"TVazBZ2UpdateArchive", {}, 3, 1, 500000, {}},
    {"TVazBZ2CompressArchive", {}, 2, 1, 100000, {}},
    {"TVazBZ2CompressArchive", {}, 0, 1, 100000, {}},
    // 7z: the dictionary only.
    {"TVaz7zCompressArchive", {}, 9, {}, 64 * MiB, {}},
    {"TVaz7zCompressArchive", {}, 7, {}, 32 * MiB, {}},
    {"TVaz7zUpdateArchive", {}, 8, {}, 32 * MiB, {}},
    {"TVaz7zCompressArchive", {}, 5, {}, 16 * MiB, {}},
    {"TVaz7zCompressArchive", {}, 4, {}, 1 * MiB, {}},
    {"TVaz7zUpdateArchive", {}, 3, {}, 1 * MiB, {}},
    {"TVaz7zCompressArchive", {}, 2, {}, 64 * KiB, {}},
    {"TVaz7zCompressArchive", {}, 0, {}, 64 * KiB, {}},
    // GZip.
    {"TVazGZipCompressArchive", {}, 9, 10, {}, 1},
    {"TVazGZipUpdateArchive", {}, 8, 3, {}, 1},
    {"TVazGZipCompressArchive", {}, 6, 1, {}, 1},
    {"TVazGZipCompressArchive", {}, 5, 1, {}, 1},
    {"TVazGZipUpdateArchive", {}, 4, 1, {}, 0},
    {"TVazGZipCompressArchive", {}, 0, 1, {}, 0},
};

TEST_F(Settings, TheLevelDerivesPassesDictionaryAndAlgorithm) {
  for (const TCouplingCase& c : CouplingCases) {
    // The method appears in the trace as its number, since the enumeration value converts to an
    // integer for to_string.
    SCOPED_TRACE(c.ClassName + " level " + std::to_string(c.Level) +
                 (c.MethodFirst ? " method " + std::to_string(*c.MethodFirst) : std::string()));
    // A new archive for each row keeps values derived by one row out of the next.
    auto archive = CreateByName(c.ClassName, Path("x.bin"));
    ASSERT_TRUE(archive);
    // The method has to be in place before the level, because the level derives from the method in
    // force when it is set. The result of Supports is used unchecked, so a row with a method must
    // name a class that offers one.
    if (c.MethodFirst) Supports<IVazArchiveCompressionMethod>(*archive)->SetCompressionMethod(*c.MethodFirst);
    // The baseline is read after the method is set and before the level, so only the effect of the
    // level is measured. The fields named in the row are then replaced in it, and the full
    // comparison also proves that the level touched nothing else.
    TSettingsSnapshot expected = ReadSettings(*archive);
    expected.Level = c.Level;
    if (c.Passes) expected.Passes = c.Passes;
    if (c.Dictionary) expected.Dictionary = c.Dictionary;
    if (c.Algorithm) expected.Algorithm = c.Algorithm;

    Supports<IVazArchiveCompressionLevel>(*archive)->SetCompressionLevel(c.Level);
    EXPECT_EQ(ReadSettings(*archive), expected);
  }
}

// Level 9 is set while Deflate is in force, so passes go from 3 to 10 and the dictionary keeps its
// 900000. Choosing LZMA afterwards changes neither, although LZMA followed by level 9 would give
// 64 MiB.
TEST_F(Settings, ZipDerivesFromTheMethodSetAtTheTimeOfTheLevel) {
  auto archive = CreateByName("TVazZipCompressArchive", Path("x.zip"));
  Supports<IVazArchiveCompressionLevel>(*archive)->SetCompressionLevel(9);
  Supports<IVazArchiveCompressionMethod>(*archive)->SetCompressionMethod(cmLZMA);
  TSettingsSnapshot s = ReadSettings(*archive);
  EXPECT_EQ(s.Passes, 10u);
  EXPECT_EQ(s.Dictionary, 900000u);  // not recomputed for LZMA
  // What a level derived, a later setter overrides.
  Supports<IVazArchiveNumberOfPasses>(*archive)->SetNumberOfPasses(4);
  Supports<IVazArchiveDictionarySize>(*archive)->SetDictionarySize(12345);
  Supports<IVazArchiveAlgorithm>(*archive)->SetAlgorithm(0);
  s = ReadSettings(*archive);
  EXPECT_EQ(s.Passes, 4u);
  EXPECT_EQ(s.Dictionary, 12345u);
  EXPECT_EQ(s.Algorithm, 0u);
  // The single setters do not work back on the level: it still reads 9 although passes, dictionary
  // and algorithm no longer match it.
  EXPECT_EQ(s.Level, 9u);
}

// Set makes the one call that must be refused; What only labels the case in the failure trace.
struct TRefusedCase {
  std::string ClassName;
  std::string What;
  std::function<void(TVazCompressionArchive&)> Set;
};

// Most values lie just outside what is accepted: level 10 over a maximum of 9, algorithm 2 where 0
// and 1 are offered, encryption 5 after the last bit of 0x1F. The level 4294967295 is the largest
// uint32_t, which would pass an upper limit if it were compared as the signed number -1. PPMd is
// listed for the updating class only, since the writing class accepts it.
const TRefusedCase RefusedCases[] = {
    {"TVazZipCompressArchive", "level 10", [](auto& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(10); }},
    {"TVazZipUpdateArchive", "level 10", [](auto& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(10); }},
    {"TVazBZ2CompressArchive", "level 10", [](auto& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(10); }},
    {"TVaz7zUpdateArchive", "level 10", [](auto& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(10); }},
    {"TVazGZipCompressArchive", "level max",
     [](auto& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(4294967295u); }},
    {"TVazZipCompressArchive", "algorithm 2", [](auto& a) { Supports<IVazArchiveAlgorithm>(a)->SetAlgorithm(2); }},
    {"TVazZipUpdateArchive", "algorithm 2", [](auto& a) { Supports<IVazArchiveAlgorithm>(a)->SetAlgorithm(2); }},
    {"TVazZipCompressArchive", "LZMA2", [](auto& a) { Supports<IVazArchiveCompressionMethod>(a)->SetCompressionMethod(cmLZMA2); }},
    {"TVazZipUpdateArchive", "LZMA2", [](auto& a) { Supports<IVazArchiveCompressionMethod>(a)->SetCompressionMethod(cmLZMA2); }},
    {"TVazZipUpdateArchive", "PPMd", [](auto& a) { Supports<IVazArchiveCompressionMethod>(a)->SetCompressionMethod(cmPPMd); }},
    {"TVazZipCompressArchive", "method beyond the enumeration",
     [](auto& a) { Supports<IVazArchiveCompressionMethod>(a)->SetCompressionMethod(static_cast<TVazCompressionMethod>(200)); }},
    {"TVazZipCompressArchive", "encryption beyond the enumeration",
     [](auto& a) { Supports<IVazArchiveEncryptionMethod>(a)->SetEncryptionMethod(static_cast<TVazEncryptionMethod>(5)); }},
};

// Refusal has two parts here: the exception with its exact text, which is the same for levels,
// algorithms and methods, and a snapshot equal to the one taken before the call. An exception of
// an unrelated type is not caught and fails the test through gtest.
TEST_F(Settings, RefusedValuesRaiseAndLeaveEverySettingAsItWas) {
  for (const TRefusedCase& c : RefusedCases) {
    SCOPED_TRACE(c.ClassName + ": " + c.What);
    auto archive = CreateByName(c.ClassName, Path("x.bin"));
    ASSERT_TRUE(archive);
    TSettingsSnapshot before = ReadSettings(*archive);
    try {
      c.Set(*archive);
      // Reached only if the setter did not throw. The failure is not fatal, so the comparison
      // below still runs and shows what the accepted value changed.
      ADD_FAILURE() << "accepted";
    } catch (const EVazCompressionError& e) {
      EXPECT_STREQ(e.what(), "Property is not available");
    }
    // A level refused only after its derivation had begun would show up here as changed passes,
    // dictionary or algorithm.
    EXPECT_EQ(ReadSettings(*archive), before);
  }
}

// Only the checks above exist; everything else is stored as given.
TEST_F(Settings, UncheckedValuesAreStored) {
  // GZip offers algorithms 0 and 1 like Zip, yet it keeps a 2 that both Zip classes refuse.
  auto gzip = CreateByName("TVazGZipCompressArchive", Path("x.gz"));
  Supports<IVazArchiveAlgorithm>(*gzip)->SetAlgorithm(2);
  EXPECT_EQ(Supports<IVazArchiveAlgorithm>(*gzip)->GetAlgorithm(), 2u);

  auto xz = CreateByName("TVazXzCompressArchive", Path("x.xz"));
  // The supported set of this class holds LZMA2 alone, and still cmCopy is stored and read back.
  Supports<IVazArchiveCompressionMethod>(*xz)->SetCompressionMethod(cmCopy);
  EXPECT_EQ(Supports<IVazArchiveCompressionMethod>(*xz)->GetCompressionMethod(), cmCopy);

  auto zip = CreateByName("TVazZipCompressArchive", Path("x.zip"));
  Supports<IVazArchiveCompressionMethod>(*zip)->SetCompressionMethod(cmPPMd);
  EXPECT_EQ(Supports<IVazArchiveCompressionMethod>(*zip)->GetCompressionMethod(), cmPPMd);
  // These are the five methods behind the 0x1F of the defaults. The default, emZipCrypto, comes
  // last, so by then it has to replace another value to be read back.
  for (TVazEncryptionMethod m : {emNone, emAES128, emAES192, emAES256, emZipCrypto}) {
    Supports<IVazArchiveEncryptionMethod>(*zip)->SetEncryptionMethod(m);
    EXPECT_EQ(Supports<IVazArchiveEncryptionMethod>(*zip)->GetEncryptionMethod(), m);
  }
  // Zero is returned as zero and not replaced by the default of 1.
  Supports<IVazArchiveNumberOfThreads>(*zip)->SetNumberOfThreads(0);
  EXPECT_EQ(Supports<IVazArchiveNumberOfThreads>(*zip)->GetNumberOfThreads(), 0u);

  auto sevenZip = CreateByName("TVaz7zCompressArchive", Path("x.7z"));
  // The values differ from the defaults 4294967295 and false, so reading them back proves that
  // they were stored.
  Supports<IVazArchiveSolid>(*sevenZip)->SetSolidBlockSize(-1);
  Supports<IVazArchiveSolid>(*sevenZip)->SetSolidExtension(true);
  // Only the full flag is set. CompressHeader is expected to stay false below, which shows that
  // neither flag drives the other.
  Supports<IVazArchiveCompressHeader>(*sevenZip)->SetCompressHeaderFull(true);
  Supports<IVazArchiveDictionarySize>(*sevenZip)->SetDictionarySize(0);
  TSettingsSnapshot s = ReadSettings(*sevenZip);
  // An optional compared with a plain value is unequal when empty, so these checks also prove that
  // the setting is offered.
  EXPECT_EQ(s.SolidBlockSize, -1);
  EXPECT_EQ(s.SolidExtension, true);
  EXPECT_EQ(s.CompressHeaderFull, true);
  EXPECT_EQ(s.CompressHeader, false);
  EXPECT_EQ(s.Dictionary, 0u);

  // A reader has the thread count as its only setting, and it can be changed from its default of 1
  // like that of a writer.
  auto reader = CreateByName("TVaz7zDecompressArchive", Path("x.7z"));
  Supports<IVazArchiveNumberOfThreads>(*reader)->SetNumberOfThreads(4);
  EXPECT_EQ(Supports<IVazArchiveNumberOfThreads>(*reader)->GetNumberOfThreads(), 4u);
}

}  // namespace
}  // namespace vaz
