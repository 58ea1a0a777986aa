// Input that is not an archive of the format: each ends in the engine's error, never a crash.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/Errors.h>

namespace vaz::test {
namespace {

// Feeds unusable files to the reading and updating classes and checks which exception comes out
// and what is left on disk. A table of cases supplies a name and a function that builds the bytes,
// which one parameterised test writes to a file and opens. The single tests cover a wrong format,
// a zip missing its end and a file that isn't there, where the exact type and message matter.
struct BadCase {
  const char* Name;
  std::function<std::string(BridgeTest&)> Bytes;
};

// A 7z archive of 50000 bytes cut after its first 20000.
std::string Truncated7z(BridgeTest& t) {
  t.WriteText("src/a.txt", BridgeTest::Content(50000, 1));
  RunCommand("cd " + Quote(t.Path("src")) + " && 7z a -t7z ../full.7z a.txt");
  // Content uses 16 letters, about four bits each, so the packed file stays near 25000 bytes and
  // cutting at 20000 does remove its end.
  return BridgeTest::ReadFile(t.Path("full.7z")).substr(0, 20000);
}

class BadInput : public BridgeTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, RaisesTheEngineError) {
  WriteText("bad.7z", GetParam().Bytes(*this));
  auto reader = Open<TVaz7zDecompressArchive>(Path("bad.7z"));
  // Both calls share one statement because the error may come from either; if listing throws, the
  // extraction isn't reached.
  EXPECT_THROW(
      {
        reader->ListFiles();
        reader->ExtractAll(Path("out"), true);
      },
      EVazCompressionError);
  auto updater = Open<TVaz7zUpdateArchive>(Path("bad.7z"));
  EXPECT_THROW(updater->ListFiles(), EVazCompressionError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(BadCase{"Empty", [](BridgeTest&) { return std::string(); }},
                      BadCase{"Garbage", [](BridgeTest&) { return BridgeTest::Content(10000, 7); }},
                      BadCase{"Truncated", Truncated7z}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BridgeTest, GarbageIsNotThisFormat) {
  WriteText("bad.zip", Content(5000, 3));
  auto reader = Open<TVazZipDecompressArchive>(Path("bad.zip"));
  try {
    reader->ListFiles();
    FAIL() << "listed";
  } catch (const EVazCompressionFalse& e) {
    EXPECT_EQ(e.Message(), "Sevenzip: Error result (00000001) \"S_FALSE\"");
  }
}

// The library reads a zip cut short with an error noted and then will not update it.
TEST_F(BridgeTest, ArchiveWithErrorsIsNotUpdatedAndSaysWhy) {
  WriteText("src/a.txt", BridgeTest::Content(50000, 2));
  ASSERT_EQ(Peer("a -tzip full.zip src/a.txt").ExitCode, 0);
  std::string bytes = ReadFile(Path("full.zip"));
  // A zip ends in a record of at least 22 bytes, so dropping 30 removes it and the last 8 bytes of
  // the directory before it.
  bytes.resize(bytes.size() - 30);
  WriteText("cut.zip", bytes);
  WriteText("new.txt", "new");
  auto updater = Open<TVazZipUpdateArchive>(Path("cut.zip"));
  try {
    updater->ListFiles();
    FAIL() << "listed as sound";
  } catch (const EVazCompressionDamaged& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of archive");
  }
  // The errors outlive the exception, and Compress below repeats them in its refusal.
  EXPECT_EQ(updater->ArchiveErrors(), std::vector<std::string>{"Unexpected end of archive"});
  updater->AddFile("new.txt", Path("new.txt"));
  try {
    updater->Compress();
    FAIL() << "updated";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), "The archive has errors and cannot be updated (Unexpected end of archive)");
  }
  // Lets go of the archive before the file is compared: the refused update must leave every byte
  // as it was.
  updater.reset();
  EXPECT_EQ(ReadFile(Path("cut.zip")), bytes);
  EXPECT_TRUE(TmpFiles().empty());
}

TEST_F(BridgeTest, MissingArchiveFileIsAnError) {
  auto reader = Open<TVaz7zDecompressArchive>(Path("missing.7z"));
  EXPECT_THROW(reader->ListFiles(), EVazCompressionError);
  // Opening for reading must not create the file it failed to find.
  EXPECT_FALSE(Exists("missing.7z"));
}

}  // namespace
}  // namespace vaz::test
