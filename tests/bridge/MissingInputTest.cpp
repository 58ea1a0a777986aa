// A file that vanished between AddFile and Compress, or was never there: the writing fails with
// the cause and leaves no archive (a new one) or the old one untouched (an update), instead of
// storing an empty item as if all went well.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/model/Errors.h>

namespace vaz::test {
namespace {

struct MissingCase {
  const char* Name;
  const char* Archive;
  std::function<std::unique_ptr<TVazSevenzipCompressArchive>(const std::string&)> Create;
  std::function<std::unique_ptr<TVazSevenzipUpdateArchive>(const std::string&)> Update;
};

template <class C, class U>
MissingCase Case(const char* name, const char* archive) {
  return MissingCase{name, archive,
                     [](const std::string& f) -> std::unique_ptr<TVazSevenzipCompressArchive> {
                       return ClassOf<C>().Create(f, 0, false);
                     },
                     [](const std::string& f) -> std::unique_ptr<TVazSevenzipUpdateArchive> {
                       return ClassOf<U>().Create(f, 0, false);
                     }};
}

class MissingInput : public BridgeTest, public ::testing::WithParamInterface<MissingCase> {
 protected:
  // An archive of one file, and its bytes.
  std::string MakeOldArchive() {
    WriteText("old.txt", "old");
    auto first = GetParam().Create(Path(GetParam().Archive));
    first->AddFile("old.txt", Path("old.txt"));
    first->Compress();
    return ReadFile(Path(GetParam().Archive));
  }
  // Name is added to the archive and then removed from the disk (if it was there at all).
  void ExpectUpdateKeepsTheOldArchive(const std::string& Name, const std::string& Before) {
    auto archive = GetParam().Update(Path(GetParam().Archive));
    archive->ListFiles();
    archive->AddFile(Name, Path(Name));
    std::filesystem::remove(Path(Name));
    ExpectMissingFileError(*archive);
    archive.reset();
    EXPECT_EQ(ReadFile(Path(GetParam().Archive)), Before);
    EXPECT_TRUE(TmpFiles().empty());
  }
  template <class A>
  static void ExpectMissingFileError(A& Archive) {
    try {
      Archive.Compress();
      FAIL() << "a missing input was stored";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("No such file or directory"), std::string::npos) << e.Message();
    }
  }
};

TEST_P(MissingInput, NewArchiveIsNotWritten) {
  const MissingCase& c = GetParam();
  WriteText("here.txt", "here");
  WriteText("gone.txt", "soon gone");
  auto archive = c.Create(Path(c.Archive));
  archive->AddFile("here.txt", Path("here.txt"));
  archive->AddFile("gone.txt", Path("gone.txt"));
  std::filesystem::remove(Path("gone.txt"));
  ExpectMissingFileError(*archive);
  archive.reset();
  EXPECT_FALSE(Exists(c.Archive));
}

TEST_P(MissingInput, OldArchiveStaysAsItWas) {
  const std::string before = MakeOldArchive();
  WriteText("gone.txt", "soon gone");
  ExpectUpdateKeepsTheOldArchive("gone.txt", before);
}

// Added with its name only; the library asks no data of an item without a size, so the check
// must not wait for the data.
TEST_P(MissingInput, FileThatNeverExistedFailsTheWriting) {
  const std::string before = MakeOldArchive();
  ExpectUpdateKeepsTheOldArchive("never.txt", before);
}

INSTANTIATE_TEST_SUITE_P(Formats, MissingInput,
                         ::testing::Values(Case<TVaz7zCompressArchive, TVaz7zUpdateArchive>("SevenZip", "m.7z"),
                                           Case<TVazZipCompressArchive, TVazZipUpdateArchive>("Zip", "m.zip"),
                                           Case<TVazTarCompressArchive, TVazTarUpdateArchive>("Tar", "m.tar")),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
