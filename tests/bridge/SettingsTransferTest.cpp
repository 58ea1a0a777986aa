// Which named settings an archive's option interfaces become, in which order, and that a real
// handler takes them.
#include <gtest/gtest.h>

#include <vector>

#include "BridgeTestSupport.h"
#include "SettingsTransfer.h"
#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include "SevenzipHandler.h"
#include <vazarchive/formats/OptionInterfaces.h>
#include <vazarchive/platform/Errors.h>

namespace vaz {
namespace {

// Every option interface, answered from plain fields.
struct TAllOptions : IVazArchiveNumberOfThreads, IVazArchiveCompressionLevel, IVazArchiveCompressionMethod,
                     IVazArchiveEncryptionMethod, IVazArchiveDictionarySize, IVazArchiveNumberOfPasses,
                     IVazArchiveRemoveSfxBlock, IVazArchiveCompressHeader, IVazArchiveEncryptHeader,
                     IVazArchiveSaveCreationDateTime, IVazArchiveSaveLastAccessDateTime,
                     IVazArchiveSaveLastWriteDateTime, IVazArchiveAlgorithm, IVazArchiveSolid {
  // Threads stays at 1 because one thread yields no setting at all, while Passes 1 and Algorithm 0
  // are sent as they stand whenever their interfaces are offered.
  uint32_t Threads = 1, Level = 5, Dictionary = 0, Passes = 1, Algorithm = 0;
  TVazCompressionMethod Method = cmLZMA;
  TVazEncryptionMethod Encryption = emNone;
  bool RemoveSfx = false, CompressHeader = false, CompressHeaderFull = false, EncryptHeader = false;
  bool CTime = false, ATime = false, MTime = false, SolidExtension = false;
  // A size of 0 is still sent, as "0F", and a byte count gets a B suffix, so 4294967295 becomes
  // "4294967295B". SolidExtension adds a separate "S" entry with the value "E" ahead of it.
  int64_t SolidBlock = 0;

  uint32_t GetNumberOfThreads() const override { return Threads; }
  // The setters store what they are given, without checking it against the level range or the
  // supported sets, so a test can put any combination in place.
  void SetNumberOfThreads(uint32_t v) override { Threads = v; }
  uint32_t GetCompressionLevel() const override { return Level; }
  uint32_t GetCompressionLevelMax() const override { return 9; }
  uint32_t GetCompressionLevelMin() const override { return 0; }
  void SetCompressionLevel(uint32_t v) override { Level = v; }
  TVazCompressionMethod GetCompressionMethod() const override { return Method; }
  // The supported sets are empty, yet the tests below expect "M" and "EM" to be sent. Collecting
  // therefore must not filter the chosen method or cipher through these sets.
  TVazCompressionMethods GetSupportedCompressionMethods() const override { return {}; }
  void SetCompressionMethod(TVazCompressionMethod v) override { Method = v; }
  TVazEncryptionMethod GetEncryptionMethod() const override { return Encryption; }
  TVazEncryptionMethods GetSupportedEncryptionMethods() const override { return {}; }
  void SetEncryptionMethod(TVazEncryptionMethod v) override { Encryption = v; }
  uint32_t GetDictionarySize() const override { return Dictionary; }
  void SetDictionarySize(uint32_t v) override { Dictionary = v; }
  uint32_t GetNumberOfPasses() const override { return Passes; }
  void SetNumberOfPasses(uint32_t v) override { Passes = v; }
  bool GetRemoveSfxBlock() const override { return RemoveSfx; }
  void SetRemoveSfxBlock(bool v) override { RemoveSfx = v; }
  bool GetCompressHeader() const override { return CompressHeader; }
  bool GetCompressHeaderFull() const override { return CompressHeaderFull; }
  // Two independent flags. The ordering test turns on this one alone and expects a single "HC"
  // entry.
  void SetCompressHeader(bool v) override { CompressHeader = v; }
  void SetCompressHeaderFull(bool v) override { CompressHeaderFull = v; }
  bool GetEncryptHeader() const override { return EncryptHeader; }
  void SetEncryptHeader(bool v) override { EncryptHeader = v; }
  bool GetSaveCreationDateTime() const override { return CTime; }
  void SetSaveCreationDateTime(bool v) override { CTime = v; }
  bool GetSaveLastAccessDateTime() const override { return ATime; }
  void SetSaveLastAccessDateTime(bool v) override { ATime = v; }
  bool GetSaveLastWriteDateTime() const override { return MTime; }
  void SetSaveLastWriteDateTime(bool v) override { MTime = v; }
  uint32_t GetAlgorithm() const override { return Algorithm; }
  TDynCardinalArray GetSupportedAlgorithms() const override { return {}; }
  void SetAlgorithm(uint32_t v) override { Algorithm = v; }
  int64_t GetSolidBlockSize() const override { return SolidBlock; }
  bool GetSolidExtension() const override { return SolidExtension; }
  void SetSolidBlockSize(int64_t v) override { SolidBlock = v; }
  void SetSolidExtension(bool v) override { SolidExtension = v; }
};

// A 7z writer that offers exactly the option interfaces listed in Offered.
class TOptionTestArchive : public TVazSevenzipCompressArchive {
  VAZ_ARCHIVE_CLASS(TOptionTestArchive)

  TAllOptions Options;
  // Empty until a test fills it, and the test can only do so once the archive exists. It must be
  // set before settings are collected or Compress runs.
  std::vector<TGUID> Offered;

  // There is no fall back to the base class: an IID missing from Offered gives null even where a
  // 7z writer has that option itself. The fields in Options are thus the one source of the
  // settings under test.
  void* QueryOptionInterface(const TGUID& IID) override {
    if (std::find(Offered.begin(), Offered.end(), IID) == Offered.end()) return nullptr;
// The cast to I* has to happen before the result turns into void*. Each interface is a base of its
// own inside TAllOptions with its own address, and a caller that reads the void* back as I* needs
// that address; a plain &Options would fit at most the first base.
#define VAZ_OFFER(I) \
  if (IID == I::IID) return static_cast<I*>(&Options);
    // The order of these entries has no effect on the order of the settings. An interface added to
    // TAllOptions needs an entry here too, or it stays null even when Offered lists it.
    VAZ_OFFER(IVazArchiveNumberOfThreads) VAZ_OFFER(IVazArchiveCompressionLevel)
    VAZ_OFFER(IVazArchiveCompressionMethod) VAZ_OFFER(IVazArchiveEncryptionMethod)
    VAZ_OFFER(IVazArchiveDictionarySize) VAZ_OFFER(IVazArchiveNumberOfPasses) VAZ_OFFER(IVazArchiveRemoveSfxBlock)
    VAZ_OFFER(IVazArchiveCompressHeader) VAZ_OFFER(IVazArchiveEncryptHeader)
    VAZ_OFFER(IVazArchiveSaveCreationDateTime) VAZ_OFFER(IVazArchiveSaveLastAccessDateTime)
    VAZ_OFFER(IVazArchiveSaveLastWriteDateTime) VAZ_OFFER(IVazArchiveAlgorithm) VAZ_OFFER(IVazArchiveSolid)
#undef VAZ_OFFER
    return nullptr;
  }
};

VAZ_DEFINE_ARCHIVE_CLASS(TOptionTestArchive, TVazSevenzipCompressArchive,
                         [](TVazArchiveClassInfo& c) { c.ArchiveCLSID = SevenzipFormatClassId(0x07); })

TVazHandlerSetting Number(const wchar_t* Name, uint32_t Value) { return {Name, true, Value, {}}; }
// The flag says which half counts: Number leaves the text empty and Text leaves the number at 0.
// Sizes travel as text because they carry a unit suffix, levels and counts as numbers.
TVazHandlerSetting Text(const wchar_t* Name, const char* Value) { return {Name, false, 0, Value}; }

// The archive gets neither a file nor a stream, which is enough for collecting settings. A test
// that compresses creates its own archive with a path.
std::unique_ptr<TOptionTestArchive> MakeArchive(std::vector<TGUID> Offered) {
  auto archive = ClassOf<TOptionTestArchive>().Create(nullptr, 0, false);
  archive->Offered = std::move(Offered);
  return archive;
}

TEST(SettingsTransfer, NothingOfferedNothingSent) {
  auto archive = MakeArchive({});
  // The other tests pass (true, false) for reading and (false, true) for writing. With both on,
  // neither side may send a setting on its own account, although the fields behind the interfaces
  // hold values.
  EXPECT_TRUE(CollectCompressionSettings(*archive, true, true).empty());
}

TEST(SettingsTransfer, ReadingGetsOnlyTheThreadCount) {
  auto archive = MakeArchive({IVazArchiveNumberOfThreads::IID, IVazArchiveCompressionLevel::IID,
                              IVazArchiveSolid::IID});
  // Threads is still 1, so "MT" is left out. The level and the solid size are offered as well but
  // belong to writing, so the list is empty.
  EXPECT_TRUE(CollectCompressionSettings(*archive, true, false).empty());
  archive->Options.Threads = 4;
  EXPECT_EQ(CollectCompressionSettings(*archive, true, false), std::vector<TVazHandlerSetting>{Number(L"MT", 4)});
}

TEST(SettingsTransfer, WritingSendsEveryOfferedSettingInOrder) {
  // Nine interfaces are offered and eight settings expected, since one thread sends nothing.
  // QueryOptionInterface only looks an IID up, so the order of the result comes from the
  // collecting code and not from this list.
  auto archive = MakeArchive({IVazArchiveNumberOfThreads::IID, IVazArchiveCompressionLevel::IID,
                              IVazArchiveRemoveSfxBlock::IID, IVazArchiveCompressHeader::IID,
                              IVazArchiveEncryptHeader::IID, IVazArchiveSaveCreationDateTime::IID,
                              IVazArchiveSaveLastAccessDateTime::IID, IVazArchiveSaveLastWriteDateTime::IID,
                              IVazArchiveSolid::IID});
  TAllOptions& o = archive->Options;
  o.Level = 6;
  o.CompressHeader = true;
  // These three and CompressHeader give "ON", while RemoveSfx and EncryptHeader keep false and
  // must arrive as "OFF": a false switch is sent, not dropped.
  o.CTime = o.ATime = o.MTime = true;
  // The largest 32-bit unsigned value; it does not fit a signed 32-bit integer, so a narrower step
  // on the way to the text would show.
  o.SolidBlock = 4294967295LL;
  const std::vector<TVazHandlerSetting> expected{Number(L"X", 6),     Text(L"RSFX", "OFF"), Text(L"HC", "ON"),
                                                 Text(L"HE", "OFF"),  Text(L"TC", "ON"),    Text(L"TA", "ON"),
                                                 Text(L"TM", "ON"),   Text(L"S", "4294967295B")};
  EXPECT_EQ(CollectCompressionSettings(*archive, false, true), expected);
  // The library's 7z writer takes them all.
  EXPECT_NO_THROW(TransferCompressionSettings(*archive, SevenzipOutArchive(*archive).Get()));
}

TEST(SettingsTransfer, DictionaryOnlyForMethodsThatHaveOne) {
  // The dictionary and the solid option are listed before the cipher on purpose of contrast: the
  // expected order is still M, EM, D, S.
  auto archive = MakeArchive({IVazArchiveCompressionMethod::IID, IVazArchiveDictionarySize::IID,
                              IVazArchiveSolid::IID, IVazArchiveEncryptionMethod::IID});
  // 16 MiB, which is expected as a plain byte count with the B suffix and not scaled to a larger
  // unit.
  archive->Options.Dictionary = 16777216;
  archive->Options.Encryption = emAES256;
  EXPECT_EQ(CollectCompressionSettings(*archive, false, true),
            (std::vector<TVazHandlerSetting>{Text(L"M", "LZMA"), Text(L"EM", "AES256"), Text(L"D", "16777216B"),
                                             Text(L"S", "0F")}));
  // The dictionary field keeps its 16777216, so the missing "D" is due to Deflate alone. With
  // emNone the "EM" entry goes too, and the solid option now yields two "S" entries, "E" before
  // "0F".
  archive->Options.Method = cmDeflate;
  archive->Options.Encryption = emNone;
  archive->Options.SolidExtension = true;
  EXPECT_EQ(CollectCompressionSettings(*archive, false, true),
            (std::vector<TVazHandlerSetting>{Text(L"M", "Deflate"), Text(L"S", "E"), Text(L"S", "0F")}));
}

// The library refuses "PASS" for LZMA, LZMA2 and PPMd and "A" for BZip2 (not in SetProperties
// but when it writes, so the formats tests write each zip method); each method gets only what
// its coder takes.
TEST(SettingsTransfer, PassesAndAlgorithmOnlyForMethodsThatTakeThem) {
  // Name doubles as the expected text of the "M" setting and as the trace label; the two flags say
  // whether "PASS" and "A" may follow it.
  struct TCase {
    TVazCompressionMethod Method;
    const char* Name;
    bool Passes, Algorithm;
  };
  const TCase cases[] = {{cmCopy, "Copy", true, true},   {cmDeflate, "Deflate", true, true},
                         {cmDeflate64, "Deflate64", true, true}, {cmBZip2, "BZip2", true, false},
                         {cmLZMA, "LZMA", false, true},  {cmLZMA2, "LZMA2", false, true},
                         {cmPPMd, "PPMd", false, true}};
  auto archive = MakeArchive({IVazArchiveCompressionMethod::IID, IVazArchiveNumberOfPasses::IID,
                              IVazArchiveAlgorithm::IID});
  // Both values differ from the defaults 1 and 0, so the expected numbers show that the fields
  // were really read.
  archive->Options.Passes = 3;
  archive->Options.Algorithm = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    archive->Options.Method = c.Method;
    // The method comes first, then the passes, then the algorithm. BZip2 gives M=BZip2, PASS=3;
    // LZMA gives M=LZMA, A=1; Deflate gives all three.
    std::vector<TVazHandlerSetting> expected{Text(L"M", c.Name)};
    if (c.Passes) expected.push_back(Number(L"PASS", 3));
    if (c.Algorithm) expected.push_back(Number(L"A", 1));
    EXPECT_EQ(CollectCompressionSettings(*archive, false, true), expected);
  }
  // Without a method setting the archive's one coder takes both, as gzip's Deflate does.
  auto single = MakeArchive({IVazArchiveNumberOfPasses::IID, IVazArchiveAlgorithm::IID});
  // The untouched defaults are sent here, which sets these two options apart from the thread
  // count, whose 1 is left out.
  EXPECT_EQ(CollectCompressionSettings(*single, false, true),
            (std::vector<TVazHandlerSetting>{Number(L"PASS", 1), Number(L"A", 0)}));
}

// Answers only whether a "D" entry is present when writing, whatever its value, so the tests need
// not know the default size of each format.
bool SendsDictionary(TVazCompressionArchive& Archive) {
  for (const TVazHandlerSetting& s : CollectCompressionSettings(Archive, false, true))
    if (s.Name == L"D") return true;
  return false;
}

// Without a method setting the dictionary goes with the format's own method: 7z's LZMA2 has
// one, except at level 0, where 7z stores; BZ2's block size follows the level.
TEST(SettingsTransfer, DictionaryWithoutAMethodSettingOnlyFor7z) {
  // The real format classes are used from here on, because the rule depends on the format. This
  // archive has a nonzero dictionary by default: it sends "D" now, and stops once the size is set
  // to 0 below.
  auto sevenZip = ClassOf<TVaz7zCompressArchive>().Create(nullptr, 0, false);
  EXPECT_TRUE(SendsDictionary(*sevenZip));
  // The result of Supports is used without a null check, so these lines also rely on the class
  // offering the interface.
  Supports<IVazArchiveCompressionLevel>(*sevenZip)->SetCompressionLevel(0);
  EXPECT_FALSE(SendsDictionary(*sevenZip));
  // The temporary archive lives until the end of the whole expression, so the reference passed to
  // SendsDictionary stays valid during the call.
  EXPECT_TRUE(SendsDictionary(*ClassOf<TVaz7zUpdateArchive>().Create(nullptr, 0, false)));
  EXPECT_FALSE(SendsDictionary(*ClassOf<TVazBZ2CompressArchive>().Create(nullptr, 0, false)));
  EXPECT_FALSE(SendsDictionary(*ClassOf<TVazBZ2UpdateArchive>().Create(nullptr, 0, false)));
  // A size of 0 leaves it to the library, whatever the method.
  Supports<IVazArchiveCompressionLevel>(*sevenZip)->SetCompressionLevel(6);
  // The level is back at 6 first; otherwise level 0 would already suppress "D" and the zero size
  // would prove nothing.
  Supports<IVazArchiveDictionarySize>(*sevenZip)->SetDictionarySize(0);
  EXPECT_FALSE(SendsDictionary(*sevenZip));
  auto lzmaZip = ClassOf<TVazZipCompressArchive>().Create(nullptr, 0, false);
  // The zip archive does have a method setting, so here the chosen method decides about the
  // dictionary, and LZMA has one.
  Supports<IVazArchiveCompressionMethod>(*lzmaZip)->SetCompressionMethod(cmLZMA);
  EXPECT_TRUE(SendsDictionary(*lzmaZip));
  Supports<IVazArchiveDictionarySize>(*lzmaZip)->SetDictionarySize(0);
  EXPECT_FALSE(SendsDictionary(*lzmaZip));
}

// The dictionary shows in the method text of what the library wrote (the library shrinks it to
// the data, so the file is larger than the biggest dictionary asked for); level 0 still stores.
using SettingsWritten = test::BridgeTest;

TEST_F(SettingsWritten, SevenZipDictionaryReachesTheArchive) {
  struct TCase {
    uint32_t Level;
    uint32_t Dictionary;  // 0: the level's own
    const char* Method;
  };
  // 3 << 19 is 1572864 bytes, above the 1048576 of the largest dictionary in the cases, so the
  // library has no reason to shrink that one.
  WriteText("big.bin", Content(3 << 19));
  // LZMA2 shows a power of two by its exponent: 1 << 20 reads as 20, and the 64 KiB that level 1
  // picks by itself as 16. The last case asks for a dictionary at level 0 and must still end as
  // Copy.
  for (const TCase& c : {TCase{9, 1u << 20, "LZMA2:20"}, TCase{1, 0, "LZMA2:16"}, TCase{0, 1u << 20, "Copy"}}) {
    SCOPED_TRACE(c.Method);
    const std::string name = Path("level" + std::to_string(c.Level) + ".7z");
    {
      // The enclosing block destroys the archive before the 7z command opens the file.
      auto archive = Open<TVaz7zCompressArchive>(name);
      Supports<IVazArchiveCompressionLevel>(*archive)->SetCompressionLevel(c.Level);
      // For 0 the setter is not called at all, which leaves the archive in its own default state
      // instead of testing an explicit 0.
      if (c.Dictionary) Supports<IVazArchiveDictionarySize>(*archive)->SetDictionarySize(c.Dictionary);
      archive->AddFile("big.bin", Path("big.bin"));
      archive->Compress();
    }
    const test::TCommandResult listed = test::RunCommand("7z l -slt " + test::Quote(name));
    // The line break at the end pins the whole value, so a longer text that merely begins with the
    // expected one does not match.
    EXPECT_NE(listed.Output.find("Method = " + std::string(c.Method) + "\n"), std::string::npos) << listed.Output;
  }
}

// The library refuses the setting before anything is written, and no file is left behind.
TEST_F(SettingsWritten, RefusedSettingLeavesNoFile) {
  WriteText("a.txt", "a");
  // A real path is needed this time, since the test checks what is left on disk.
  auto archive = ClassOf<TOptionTestArchive>().Create(Path("refused.7z"), 0, false);
  archive->Offered = {IVazArchiveEncryptionMethod::IID};
  archive->Options.Encryption = emZipCrypto;  // a zip cipher, unknown to the 7z writer
  archive->AddFile("a.txt", Path("a.txt"));
  // The earlier calls only record the cipher and the item; the refusal has to surface from
  // Compress, where the settings meet the handler.
  EXPECT_THROW(archive->Compress(), EOleException);
  EXPECT_FALSE(Exists("refused.7z"));
}

TEST(SettingsTransfer, RefusedSettingRaisesWithTheHandlersCode) {
  // Header encryption is a 7z setting; the zip writer does not know the name.
  auto archive = MakeArchive({IVazArchiveEncryptHeader::IID});
  // The handler is made directly and does not match the archive's own 7z class. EncryptHeader is
  // false, so "HE" goes out as "OFF" and is refused for its name, not for its value.
  const TComPtr<IOutArchive> zip =
      CreateSevenzipHandler<IOutArchive>(SevenzipFormatClassId(0x01), kNoOutArchiveMessage);
  try {
    TransferCompressionSettings(*archive, zip.Get());
    // Without this line a handler that accepts the setting would let the test pass, because the
    // check of the code sits in the catch block. FAIL returns from the test and does not throw, so
    // the handler below does not see it.
    FAIL() << "the zip writer took HE";
  } catch (const EOleException& e) {
    // The handler's own result code must survive inside the exception.
    EXPECT_EQ(e.ErrorCode(), E_INVALIDARG);
  }
}

}  // namespace
}  // namespace vaz
