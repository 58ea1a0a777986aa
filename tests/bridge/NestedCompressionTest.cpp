// A tar written inside gzip, bzip2 or xz in one step, through the pipe between two threads:
// GNU tar reads the result; a tar side that fails, or an outer side that is cancelled, ends
// both threads with the cause and leaves no file.
#include "BridgeTestSupport.h"

#include <vazarchive/formats/FormatRegistry.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/model/NestedCompression.h>
#include <vazarchive/platform/Errors.h>
#include "Types.h"

namespace vaz::test {
namespace {

struct TOuterCase {
  const char* Format;
  const char* Archive;
};

const TOuterCase kOuters[] = {{"gzip", "out.tar.gz"}, {"bzip2", "out.tar.bz2"}, {"xz", "out.tar.xz"}};

class NestedCompression : public BridgeTest, public ::testing::WithParamInterface<TOuterCase> {
 protected:
  std::unique_ptr<TVazCompressArchive> Outer() const {
    return FindCompressFormatByShortName(GetFormatRegistry(), GetParam().Format).Create(Path(GetParam().Archive), 0, false);
  }
  static TVazCompressArchiveClass Tar() { return FindCompressFormatByShortName(GetFormatRegistry(), "tar"); }
  // Nothing beside the sources: no archive, no temporary, no tar.
  void ExpectOnlySources() const {
    for (const auto& entry : std::filesystem::directory_iterator(Dir))
      EXPECT_EQ(entry.path().filename().string(), "src");
  }
};

TEST_P(NestedCompression, GnuTarReadsWhatTheTwoThreadsWrote) {
  WriteText("src/noise.bin", Content(9 << 20, 2));  // more than the pipe holds at once
  WriteText("src/a.txt", "a\n");
  auto outer = Outer();
  TVazNestedCompression nested(*outer, Tar(), "out.tar");
  nested.Inner().AddFile("noise.bin", Path("src/noise.bin"));
  nested.Inner().AddFile("a.txt", Path("src/a.txt"));
  nested.Compress();
  std::filesystem::create_directory(Path("back"));
  ASSERT_EQ(RunCommand("tar -xf " + Quote(Path(GetParam().Archive)) + " -C " + Quote(Path("back"))).ExitCode, 0);
  EXPECT_TRUE(FilesBelow("back") == FilesBelow("src"));
}

TEST_P(NestedCompression, AFailingTarSideFailsBothWithItsCause) {
  WriteText("src/noise.bin", Content(6 << 20, 3));
  WriteText("src/gone.txt", "gone\n");
  auto outer = Outer();
  TVazNestedCompression nested(*outer, Tar(), "out.tar");
  nested.Inner().AddFile("noise.bin", Path("src/noise.bin"));
  nested.Inner().AddFile("gone.txt", Path("src/gone.txt"));
  std::filesystem::remove(Path("src/gone.txt"));
  try {
    nested.Compress();
    FAIL() << "a missing file was written";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
  ExpectOnlySources();
}

TEST_P(NestedCompression, ACancelledOuterSideStopsTheTarSide) {
  WriteText("src/noise.bin", Content(16 << 20, 4));
  auto outer = Outer();
  outer->SetOnProgress([](TVazCompressionArchive* Sender, int64_t, int64_t) { Sender->SetCancelCurrentOperation(true); });
  TVazNestedCompression nested(*outer, Tar(), "out.tar");
  nested.Inner().AddFile("noise.bin", Path("src/noise.bin"));
  try {
    nested.Compress();
    FAIL() << "the cancel was not seen";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_ABORT);
  }
  ExpectOnlySources();
}

INSTANTIATE_TEST_SUITE_P(Outers, NestedCompression, ::testing::ValuesIn(kOuters),
                         [](const auto& info) { return std::string(info.param.Format); });

}  // namespace
}  // namespace vaz::test
