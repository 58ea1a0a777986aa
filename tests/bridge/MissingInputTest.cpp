// A file that vanished between AddFile and Compress, or was never there: the writing fails with
// the cause and leaves no archive (a new one) or the old one untouched (an update), instead of
// storing an empty item as if all went well.
#include "BridgeTestSupport.h"

#include "engine/bridge/SevenzipCompressArchive.h"
#include "engine/bridge/SevenzipUpdateArchive.h"
#include "engine/model/Errors.h"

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

class MissingInput : public BridgeTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingInput, NewArchiveIsNotWritten) {
  const MissingCase& c = GetParam();
  WriteText("here.txt", "here");
  WriteText("gone.txt", "soon gone");
  auto archive = c.Create(Path(c.Archive));
  archive->AddFile("here.txt", Path("here.txt"));
  archive->AddFile("gone.txt", Path("gone.txt"));
  std::filesystem::remove(Path("gone.txt"));
  try {
    archive->Compress();
    FAIL() << "a missing input was stored";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("No such file or directory"), std::string::npos) << e.Message();
  }
  archive.reset();
  EXPECT_FALSE(Exists(c.Archive));
}

TEST_P(MissingInput, OldArchiveStaysAsItWas) {
  const MissingCase& c = GetParam();
  WriteText("old.txt", "old");
  {
    auto first = c.Create(Path(c.Archive));
    first->AddFile("old.txt", Path("old.txt"));
    first->Compress();
  }
  const std::string before = ReadFile(Path(c.Archive));
  WriteText("gone.txt", "soon gone");
  auto archive = c.Update(Path(c.Archive));
  archive->ListFiles();
  archive->AddFile("gone.txt", Path("gone.txt"));
  std::filesystem::remove(Path("gone.txt"));
  try {
    archive->Compress();
    FAIL() << "a missing input was stored";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("No such file or directory"), std::string::npos) << e.Message();
  }
  archive.reset();
  EXPECT_EQ(ReadFile(Path(c.Archive)), before);
  EXPECT_TRUE(TmpFiles().empty());
}

// A file that was never there is added with its name only; the library asks for no data of an
// item without a size, so the check must not wait for the data.
TEST_P(MissingInput, FileThatNeverExistedFailsTheWriting) {
  const MissingCase& c = GetParam();
  WriteText("old.txt", "old");
  {
    auto first = c.Create(Path(c.Archive));
    first->AddFile("old.txt", Path("old.txt"));
    first->Compress();
  }
  const std::string before = ReadFile(Path(c.Archive));
  auto archive = c.Update(Path(c.Archive));
  archive->ListFiles();
  archive->AddFile("never.txt", Path("never.txt"));
  EXPECT_THROW(archive->Compress(), Exception);
  archive.reset();
  EXPECT_EQ(ReadFile(Path(c.Archive)), before);
  EXPECT_TRUE(TmpFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, MissingInput,
                         ::testing::Values(Case<TVaz7zCompressArchive, TVaz7zUpdateArchive>("SevenZip", "m.7z"),
                                           Case<TVazZipCompressArchive, TVazZipUpdateArchive>("Zip", "m.zip"),
                                           Case<TVazTarCompressArchive, TVazTarUpdateArchive>("Tar", "m.tar")),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
