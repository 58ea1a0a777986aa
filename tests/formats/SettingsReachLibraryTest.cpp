// Settings reach the library: what it wrote is seen in the archives themselves, read by the
// `7z` command. Also the busy guards of the setters during a running operation.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "ArchiveBuilder.h"
#include "FormatTestSupport.h"
#include "SettingsSnapshot.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/model/Errors.h>

namespace vaz {
namespace {

using namespace formats_test;

// Adds nothing to TempFolderTest but the suite name. The tests pass *this to BuildArchive, which
// writes the source files into the test's folder and packs them from there.
class SettingsReachLibrary : public TempFolderTest {};

// The values of one "Key = value" field of `7z l -slt`, in order of appearance.
std::vector<std::string> FieldValues(const std::string& listing, const std::string& key) {
  std::vector<std::string> values;
  // multiline lets ^ and $ match at each line, so a key counts only at the start of one. The key
  // enters the pattern unescaped and must hold no special regex characters. A field with an empty
  // value still gives an entry, an empty string.
  std::regex line("^" + key + " = (.*)$", std::regex::multiline);
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), line); it != std::sregex_iterator(); ++it)
    values.push_back((*it)[1]);
  return values;
}

// Looks for a part, because the method text can hold more than the name searched for. An empty
// list gives false, so a field missing from the listing fails the check.
bool AnyContains(const std::vector<std::string>& values, const std::string& part) {
  for (const std::string& v : values)
    if (v.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(SettingsReachLibrary, ZipEncryptionMethodWithPassword) {
  struct TCase {
    TVazEncryptionMethod Method;
    std::string Shown;
  };
  for (const TCase& c : {TCase{emAES256, "AES-256"}, TCase{emAES128, "AES-128"}, TCase{emZipCrypto, "ZipCrypto"}}) {
    SCOPED_TRACE(c.Shown);
    std::string zip = Path(c.Shown + ".zip");
    // The setup function runs inside BuildArchive, after Create and before the files are added, so
    // both settings are in place when Compress() starts and the captured references are still
    // valid.
    BuildArchive(ClassOf<TVazZipCompressArchive>(), zip, *this, SampleFiles(), [&](TVazCompressArchive& a) {
      a.SetPassword("secret");
      Supports<IVazArchiveEncryptionMethod>(a)->SetEncryptionMethod(c.Method);
    });
    TCommandResult list = ListWith7z(zip);
    ASSERT_EQ(list.ExitCode, 0) << list.Output;
    EXPECT_TRUE(AnyContains(FieldValues(list.Output, "Method"), c.Shown)) << list.Output;
    // One + for each of the three sample files; an entry for the sub folder would make a fourth.
    EXPECT_EQ(FieldValues(list.Output, "Encrypted"), std::vector<std::string>(3, "+"));
    EXPECT_EQ(TestWith7z(zip, "-psecret").ExitCode, 0);
    // The method text alone would not prove that the password matters; a wrong one has to make the
    // check of the archive fail.
    EXPECT_NE(TestWith7z(zip, "-pwrong").ExitCode, 0);
  }
}

TEST_F(SettingsReachLibrary, SevenZipHeaderEncryptionHidesTheListing) {
  std::string archive = Path("hidden.7z");
  BuildArchive(ClassOf<TVaz7zCompressArchive>(), archive, *this, SampleFiles(), [](TVazCompressArchive& a) {
    a.SetPassword("secret");
    Supports<IVazArchiveEncryptHeader>(a)->SetEncryptHeader(true);
  });
  TCommandResult without = ListWith7z(archive, "-pwrong");
  EXPECT_NE(without.ExitCode, 0);
  EXPECT_EQ(without.Output.find("big.txt"), std::string::npos) << without.Output;
  TCommandResult with = ListWith7z(archive, "-psecret");
  ASSERT_EQ(with.ExitCode, 0) << with.Output;
  EXPECT_NE(with.Output.find("Path = big.txt"), std::string::npos);

  // Without the setting the names are readable with no password at all.
  std::string open = Path("open.7z");
  BuildArchive(ClassOf<TVaz7zCompressArchive>(), open, *this, SampleFiles(),
               [](TVazCompressArchive& a) { a.SetPassword("secret"); });
  // The same wrong password as for the hidden archive, so the difference between the two results
  // comes from the header setting alone.
  TCommandResult plain = ListWith7z(open, "-pwrong");
  EXPECT_EQ(plain.ExitCode, 0) << plain.Output;
  EXPECT_NE(plain.Output.find("Path = big.txt"), std::string::npos);
}

TEST_F(SettingsReachLibrary, LevelChangesTheSize) {
  struct TCase {
    std::string Name;
    TVazCompressArchiveClass Class;
  };
  const TCase cases[] = {{"zip", ClassOf<TVazZipCompressArchive>()},
                         {"7z", ClassOf<TVaz7zCompressArchive>()},
                         {"bz2", ClassOf<TVazBZ2CompressArchive>()},
                         {"gz", ClassOf<TVazGZipCompressArchive>()}};
  // bz2 and gz hold a single compressed stream, so this set has one file. Its repeated wording
  // leaves level 9 enough to remove for the sizes to differ clearly.
  const TFileSet one = {{"big.txt", CompressibleText(20000)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string fast = Path("l0." + c.Name), best = Path("l9." + c.Name);
    BuildArchive(c.Class, fast, *this, one,
                 [](TVazCompressArchive& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(0); });
    BuildArchive(c.Class, best, *this, one,
                 [](TVazCompressArchive& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(9); });
    EXPECT_GT(std::filesystem::file_size(fast), std::filesystem::file_size(best));
    EXPECT_EQ(TestWith7z(fast).ExitCode, 0);
    EXPECT_EQ(TestWith7z(best).ExitCode, 0);
  }
}

// The 7z method text shows the dictionary as a power of two ("LZMA2:16" is 64 KiB), whether
// the level derived it or it was set; level 0 stores. The sample is larger than these
// dictionaries, so the library keeps them as given.
TEST_F(SettingsReachLibrary, SevenZipDictionaryShowsInTheMethodAndLevelZeroStores) {
  struct TCase {
    std::string Title;
    std::function<void(TVazCompressArchive&)> Set;
    std::string Method;
  };
  // 256 KiB is 2 to the power 18, hence LZMA2:18. The sample stays above that: a line of
  // CompressibleText has at least 26 bytes, so 20000 lines make at least 520000 bytes against
  // 262144.
  const TCase cases[] = {
      {"level 1", [](auto& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(1); }, "LZMA2:16"},
      {"dictionary 256 KiB", [](auto& a) { Supports<IVazArchiveDictionarySize>(a)->SetDictionarySize(256 * 1024); },
       "LZMA2:18"},
      {"level 0", [](auto& a) { Supports<IVazArchiveCompressionLevel>(a)->SetCompressionLevel(0); }, "Copy"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    std::string archive = Path(c.Title + ".7z");
    BuildArchive(ClassOf<TVaz7zCompressArchive>(), archive, *this, SampleFiles(), c.Set);
    TCommandResult list = ListWith7z(archive);
    ASSERT_EQ(list.ExitCode, 0) << list.Output;
    EXPECT_TRUE(AnyContains(FieldValues(list.Output, "Method"), c.Method)) << list.Output;
    EXPECT_EQ(TestWith7z(archive).ExitCode, 0);
  }
}

TEST_F(SettingsReachLibrary, ZipMethodIsTheOneSet) {
  struct TCase {
    TVazCompressionMethod Method;
    std::string Shown;
  };
  for (const TCase& c : {TCase{cmCopy, "Store"}, TCase{cmBZip2, "BZip2"}, TCase{cmLZMA, "LZMA"},
                         TCase{cmDeflate64, "Deflate64"}, TCase{cmPPMd, "PPMd"}}) {
    SCOPED_TRACE(c.Shown);
    std::string zip = Path(c.Shown + ".zip");
    BuildArchive(ClassOf<TVazZipCompressArchive>(), zip, *this, SampleFiles(), [&](TVazCompressArchive& a) {
      Supports<IVazArchiveCompressionMethod>(a)->SetCompressionMethod(c.Method);
    });
    TCommandResult list = ListWith7z(zip);
    ASSERT_EQ(list.ExitCode, 0) << list.Output;
    EXPECT_TRUE(AnyContains(FieldValues(list.Output, "Method"), c.Shown)) << list.Output;
    EXPECT_EQ(TestWith7z(zip).ExitCode, 0);
  }
}

TEST_F(SettingsReachLibrary, SolidBlockSizeDecidesTheNumberOfBlocks) {
  std::string solid = Path("solid.7z"), split = Path("split.7z");
  BuildArchive(ClassOf<TVaz7zCompressArchive>(), solid, *this, SampleFiles());
  BuildArchive(ClassOf<TVaz7zCompressArchive>(), split, *this, SampleFiles(),
               [](TVazCompressArchive& a) { Supports<IVazArchiveSolid>(a)->SetSolidBlockSize(1); });
  // Without the setting the three files share one block; with a size of 1 each gets its own. The
  // exit code needs no check here, since a listing without a Blocks field cannot match.
  EXPECT_EQ(FieldValues(ListWith7z(solid).Output, "Blocks"), std::vector<std::string>{"1"});
  EXPECT_EQ(FieldValues(ListWith7z(split).Output, "Blocks"), std::vector<std::string>{"3"});
}

TEST_F(SettingsReachLibrary, SevenZipFileTimesAreKeptOrDropped) {
  std::string kept = Path("kept.7z"), dropped = Path("dropped.7z");
  BuildArchive(ClassOf<TVaz7zCompressArchive>(), kept, *this, SampleFiles());
  BuildArchive(ClassOf<TVaz7zCompressArchive>(), dropped, *this, SampleFiles(), [](TVazCompressArchive& a) {
    Supports<IVazArchiveSaveLastWriteDateTime>(a)->SetSaveLastWriteDateTime(false);
  });
  EXPECT_EQ(FieldValues(ListWith7z(kept).Output, "Modified").size(), 3u);
  std::vector<std::string> none = FieldValues(ListWith7z(dropped).Output, "Modified");
  // Two forms are accepted for dropped times: no Modified field at all, or one with an empty
  // value.
  for (const std::string& v : none) EXPECT_EQ(v, "");
}

// A setter called from a progress handler while the archive works is refused, and the
// setting stays as it was; the operation itself goes on.
struct TBusyCase {
  std::string Title;
  std::function<void(const std::string& path)> Run;  // sets the handler, works on path
  std::string Message;
};

// Installs a progress handler that tries one setter and keeps what it raised.
template <class I>
void TryFromProgress(TVazCompressionArchive& a, std::string& message, void (I::*setter)(uint32_t)) {
  // The handler outlives this call and holds a and message by reference, so both have to live
  // until the operation ends. setter is copied, because the parameter is gone by then.
  a.SetOnProgress([&a, &message, setter](TVazCompressionArchive*, int64_t, int64_t) {
    TSettingsSnapshot before = ReadSettings(a);
    try {
      (Supports<I>(a)->*setter)(1);
    } catch (const EVazCompressionError& e) {
      // Progress can be reported more than once, and each refusal replaces the text of the one
      // before. If the setter is never refused, no exception text arrives and the comparison in
      // the test fails.
      message = e.what();
    }
    if (!(ReadSettings(a) == before)) message += " (and the setting changed)";
  });
}

TEST_F(SettingsReachLibrary, SettersRefuseWhileTheArchiveIsBusy) {
  std::string message;
  std::string existing = Path("existing.zip");
  BuildArchive(ClassOf<TVazZipCompressArchive>(), existing, *this, SampleFiles());

  // Makes the Run function of a writing case. writerClass is captured by value because it belongs
  // to this call, which is over when Run is used; the references point into the test body and stay
  // valid.
  auto compressWith = [&](auto writerClass) {
    return [&, writerClass](const std::string& path) {
      BuildArchive(writerClass, path, *this, SampleFiles(), [&](TVazCompressArchive& a) {
        TryFromProgress(a, message, &IVazArchiveCompressionLevel::SetCompressionLevel);
      });
    };
  };
  // Works like compressWith, but reads the archive built above and so ignores its path. The type
  // of setter tells TryFromProgress which interface to ask for.
  auto extractWith = [&](auto readerClass, auto setter) {
    return [&, readerClass, setter](const std::string&) {
      auto reader = readerClass.Create(existing, 0, false);
      TryFromProgress(*reader, message, setter);
      reader->ListFiles();
      reader->ExtractAll(Path("out"), true);
      EXPECT_EQ(ReadText("out/a.txt"), "hello\n");
    };
  };
  // The update class appears twice since it can both write and read; the message has to follow the
  // running operation, not the class.
  const TBusyCase cases[] = {
      {"compress class writing", compressWith(ClassOf<TVazZipCompressArchive>()),
       "Operation is not supported while compressing"},
      {"update class writing", compressWith(ClassOf<TVazZipUpdateArchive>()),
       "Operation is not supported while compressing"},
      {"update class extracting",
       extractWith(ClassOf<TVazZipUpdateArchive>(), &IVazArchiveCompressionLevel::SetCompressionLevel),
       "Operation is not supported while decompressing"},
      {"decompress class extracting",
       extractWith(ClassOf<TVazZipDecompressArchive>(), &IVazArchiveNumberOfThreads::SetNumberOfThreads),
       "Operation is not supported while decompressing"},
  };
  for (const TBusyCase& c : cases) {
    SCOPED_TRACE(c.Title);
    // The first two cases expect the same text, so a message left over from the first would let
    // the second pass without a refusal.
    message.clear();
    std::filesystem::remove_all(Path("out"));
    std::string path = Path("busy.zip");
    // BuildArchive needs a new archive, and both writing cases use this path. remove does not fail
    // when the file is absent.
    std::filesystem::remove(path);
    c.Run(path);
    EXPECT_EQ(message, c.Message);
  }
}

}  // namespace
}  // namespace vaz
