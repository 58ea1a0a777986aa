// Passwords: asked through OnOpenPassword for encrypted headers, given to the writer, and a
// wrong one on extraction is an error that leaves no extracted file.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/model/Errors.h>

namespace vaz::test {
namespace {

// The tests open e.7z, which WriteEncrypted7z makes with the engine's own writer, and some also
// run the `7z` command on it as an independent witness that the encryption is real.
class Password : public BridgeTest {
 protected:
  // With EncryptHeader true the names are encrypted along with the data, so even listing needs the
  // password. The writer is a local, so it is gone before a test opens the file. Password and
  // header switch must both be set before Compress, which does the writing.
  void WriteEncrypted7z(bool EncryptHeader) {
    WriteText("src/a.txt", Content(3000, 1));
    WriteText("src/b.txt", Content(300, 2));
    auto archive = Open<TVaz7zCompressArchive>(Path("e.7z"));
    archive->SetPassword("secret");
    Supports<IVazArchiveEncryptHeader>(*archive)->SetEncryptHeader(EncryptHeader);
    archive->AddFile("a.txt", Path("src/a.txt"));
    archive->AddFile("b.txt", Path("src/b.txt"));
    archive->Compress();
  }
};

TEST_F(Password, EncryptedHeadersAskOnOpenPassword) {
  WriteEncrypted7z(true);
  // `l` reads only the headers, so its failure with a wrong password shows that the names are
  // encrypted, not just the contents.
  EXPECT_NE(Peer("l -pwrong e.7z").ExitCode, 0);
  EXPECT_EQ(Peer("t -psecret e.7z").ExitCode, 0);

  auto archive = Open<TVaz7zDecompressArchive>(Path("e.7z"));
  int asked = 0;
  // No SetPassword here: the handler is the one source of the password, and its answer has to
  // serve the later ExtractAll too. The count is checked with "at least one", so asking again is
  // allowed.
  archive->SetOnOpenPassword([&](TVazCompressionArchive*, std::string& Text) {
    ++asked;
    Text = "secret";
    return true;
  });
  archive->ListFiles();
  EXPECT_GE(asked, 1);
  ASSERT_EQ(archive->ItemCount(), 2);
  archive->ExtractAll(Path("out"), true);
  EXPECT_EQ(FilesBelow("out"), FilesBelow("src"));
}

TEST_F(Password, RefusedOpenPasswordListsNothing) {
  WriteEncrypted7z(true);
  auto archive = Open<TVaz7zDecompressArchive>(Path("e.7z"));
  // Returning false refuses the password. ListFiles then ends without an exception and with no
  // items, whereas a wrong password raises, as the next test shows.
  archive->SetOnOpenPassword([](TVazCompressionArchive*, std::string&) { return false; });
  archive->ListFiles();
  EXPECT_EQ(archive->ItemCount(), 0);
}

TEST_F(Password, WrongHeaderPasswordIsAnError) {
  WriteEncrypted7z(true);
  auto archive = Open<TVaz7zDecompressArchive>(Path("e.7z"));
  archive->SetPassword("wrong");
  EXPECT_THROW(archive->ListFiles(), EVazCompressionFalse);
}

struct WrongPasswordCase {
  const char* Name;
  const char* Archive;
  const char* Switches;
  std::function<std::unique_ptr<TVazSevenzipDecompressArchive>(const std::string&)> Create;
};

class WrongPassword : public BridgeTest, public ::testing::WithParamInterface<WrongPasswordCase> {};

TEST_P(WrongPassword, ExtractionFailsAndLeavesNoFile) {
  const WrongPasswordCase& c = GetParam();
  WriteText("src/a.txt", Content(20000, 1));
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a " + c.Switches + " ../" + c.Archive + " a.txt").ExitCode, 0);
  auto archive = c.Create(Path(c.Archive));
  archive->SetPassword("wrong");
  // None of the cases encrypts the headers (no -mhe=on), so listing must succeed even with the
  // wrong password. It stands outside the expectation so that an error raised here is not taken
  // for the extraction's.
  archive->ListFiles();
  EXPECT_THROW(archive->ExtractAll(Path("out"), true), EVazCompressionError);
  EXPECT_FALSE(Exists("out/a.txt"));
  EXPECT_NE(archive->Items(0).OperationSuccess(), osOK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongPassword,
    ::testing::Values(
        WrongPasswordCase{"SevenZip", "w.7z", "-t7z -psecret",
                          [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                            return ClassOf<TVaz7zDecompressArchive>().Create(f, 0, false);
                          }},
        WrongPasswordCase{"ZipAes256", "w.zip", "-tzip -psecret -mem=AES256",
                          [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                            return ClassOf<TVazZipDecompressArchive>().Create(f, 0, false);
                          }},
        WrongPasswordCase{"ZipCrypto", "w.zip", "-tzip -psecret",
                          [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                            return ClassOf<TVazZipDecompressArchive>().Create(f, 0, false);
                          }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Password, ZipWrittenWithPasswordNeedsIt) {
  WriteText("src/a.txt", Content(1000, 1));
  {
    auto archive = Open<TVazZipCompressArchive>(Path("p.zip"));
    archive->SetPassword("secret");
    archive->AddFile("a.txt", Path("src/a.txt"));
    archive->Compress();
  }
  EXPECT_EQ(Peer("t -psecret p.zip").ExitCode, 0);
  // The wrong password has to be tried as well: `7z t -psecret` also succeeds on a zip that is not
  // encrypted at all.
  EXPECT_NE(Peer("t -pwrong p.zip").ExitCode, 0);
}

}  // namespace
}  // namespace vaz::test
