#include <gtest/gtest.h>

#include <cstring>

#include "ReplacingFileStream.h"
#include "TempFolder.h"
#include "TestArchives.h"
#include <vazarchive/model/Errors.h>

namespace vaz {
namespace {

using test::TTestUpdateArchive;

constexpr char kReplaceFailed[] =
    "At least one compression volume could not be replaced after an archive out-of-place update";

// Files without a name allowed or not (as on a file system that makes none) for one scope.
struct TUnnamedFiles {
  explicit TUnnamedFiles(bool Allowed) { TReplacingFileStream::SetUnnamedFilesAllowed(Allowed); }
  ~TUnnamedFiles() { TReplacingFileStream::SetUnnamedFilesAllowed(true); }
};

class OutOfPlaceUpdateArchiveTest : public test::TempFolderTest {
 protected:
  std::unique_ptr<TTestUpdateArchive> Create(const std::string& name, bool mask = false) {
    return ClassOf<TTestUpdateArchive>().Create(Path(name), 0, mask);
  }
};

TEST_F(OutOfPlaceUpdateArchiveTest, FreshTemporaryNames) {
  EXPECT_EQ(FreshTmpFileName(Path("data.7z")), Path("data.7z.tmp"));
  WriteText("data.7z.tmp", "");
  EXPECT_EQ(FreshTmpFileName(Path("data.7z")), Path("data.7z1.tmp"));
  WriteText("data.7z1.tmp", "");
  EXPECT_EQ(FreshTmpFileName(Path("data.7z")), Path("data.7z2.tmp"));
  EXPECT_EQ(FreshTmpFileName(Path("name.")), Path("name.tmp"));
  EXPECT_EQ(FreshTmpFileName(Path("x.TMP")), Path("x.TMP"));
  WriteText("x.TMP", "");
  EXPECT_EQ(FreshTmpFileName(Path("x.TMP")), Path("x1.tmp"));
  // Taken also by a folder or a dangling link.
  std::filesystem::create_directory(Path("d.tmp"));
  EXPECT_EQ(FreshTmpFileName(Path("d")), Path("d1.tmp"));
  std::filesystem::create_symlink(Path("nowhere"), Path("l.tmp"));
  EXPECT_EQ(FreshTmpFileName(Path("l")), Path("l1.tmp"));
}

TEST_F(OutOfPlaceUpdateArchiveTest, Defaults) {
  auto archive = Create("data.vztu");
  EXPECT_TRUE(archive->ReplaceVolumes());
  EXPECT_EQ(archive->TmpVolumeIndex(), -1);
  EXPECT_EQ(archive->TmpVolumeAccess(), saWriteOnly);
  EXPECT_EQ(archive->DuplicateCheck(), dcExisting);
  EXPECT_THROW(archive->ListFiles(), EAbstractError);
  EXPECT_THROW(archive->DeleteItem(0), EAbstractError);
  EXPECT_THROW(archive->RemoveItem("x"), EAbstractError);
}

// The new volume is written beside the target: without a name where the system makes such
// files, so that nothing of it is seen until Compress gives it its temporary name just before
// the replacement, else under that name from the start. A file at the first temporary name is
// passed over either way.
TEST_F(OutOfPlaceUpdateArchiveTest, TemporaryVolumeBesideTheTargetReplacesIt) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "without a name" : "named");
    const TUnnamedFiles way(unnamed);
    WriteText("data.vztu", "old");
    WriteText("data.vztu.tmp", "someone else's");
    auto archive = Create("data.vztu");
    TStream* tmp = archive->ProvideTmpVolumeStream(0);
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(archive->Volumes(0).TmpFileName(), unnamed ? std::string() : Path("data.vztu1.tmp"));
    EXPECT_EQ(Exists("data.vztu1.tmp"), !unnamed);
    EXPECT_EQ(archive->ProvideTmpVolumeStream(0), tmp);
    tmp->WriteBuffer("new", 3);
    EXPECT_EQ(archive->TmpVolumeIndex(), 0);
    archive->Compress();
    EXPECT_EQ(archive->Volumes(0).TmpFileName(), Path("data.vztu1.tmp"));
    EXPECT_EQ(ReadText("data.vztu"), "new");
    EXPECT_FALSE(Exists("data.vztu1.tmp"));
    EXPECT_EQ(ReadText("data.vztu.tmp"), "someone else's");
    EXPECT_EQ(archive->Volumes(0).TmpStream(), nullptr);
  }
}

// A temporary name the caller gave that a file already holds is refused, not written over
// (and not deleted afterwards as a temporary).
TEST_F(OutOfPlaceUpdateArchiveTest, AGivenTemporaryNameThatIsTakenIsRefused) {
  WriteText("v.tmp", "someone's");
  auto archive = ClassOf<TTestUpdateArchive>().Create(nullptr, 0, false);
  archive->AddVolume(Path("v"), Path("v.tmp"), 0);
  EXPECT_THROW(archive->ProvideTmpVolumeStream(0), EFCreateError);
  EXPECT_EQ(ReadText("v.tmp"), "someone's");
  EXPECT_THROW(archive->OpenTmpVolumeStream(Path("v.tmp")), EFCreateError);
}

// An archive only its owner may read stays so after an update.
TEST_F(OutOfPlaceUpdateArchiveTest, TheNewVolumeKeepsTheOldOnesPermissions) {
  WriteText("data.vztu", "old");
  std::filesystem::permissions(Path("data.vztu"), std::filesystem::perms(0600));
  auto archive = Create("data.vztu");
  archive->ProvideTmpVolumeStream(0)->WriteBuffer("new", 3);
  archive->Compress();
  EXPECT_EQ(ReadText("data.vztu"), "new");
  EXPECT_EQ(std::filesystem::status(Path("data.vztu")).permissions(), std::filesystem::perms(0600));
}

// Written out of order, as the splitting stream goes back to an earlier volume, each keeps
// its own file; an unnamed one stays unnamed until Compress.
TEST_F(OutOfPlaceUpdateArchiveTest, MaskedVolumesAreMadeOnDemand) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "without a name" : "named");
    const TUnnamedFiles way(unnamed);
    auto archive = Create("m.vztu.%.3d", true);
    ASSERT_NE(archive->ProvideTmpVolumeStream(1), nullptr);
    ASSERT_EQ(archive->VolumeCount(), 2);
    EXPECT_EQ(archive->Volumes(0).FileName(), Path("m.vztu.001"));
    EXPECT_EQ(archive->Volumes(0).TmpFileName(), "");
    EXPECT_EQ(archive->Volumes(1).FileName(), Path("m.vztu.002"));
    EXPECT_EQ(archive->Volumes(1).TmpFileName(), unnamed ? std::string() : Path("m.vztu.002.tmp"));
    EXPECT_TRUE(archive->Volumes(1).OwnsTmpStream());
    EXPECT_EQ(Exists("m.vztu.002.tmp"), !unnamed);
    archive->ProvideTmpVolumeStream(1)->WriteBuffer("two", 3);
    archive->ProvideTmpVolumeStream(0)->WriteBuffer("one", 3);
    TStream* second = archive->ProvideTmpVolumeStream(1);
    second->SetPosition(0);
    second->WriteBuffer("2", 1);
    EXPECT_EQ(archive->Volumes(1).TmpFileName(), unnamed ? std::string() : Path("m.vztu.002.tmp"));
    archive->Compress();
    EXPECT_EQ(ReadText("m.vztu.001"), "one");
    EXPECT_EQ(ReadText("m.vztu.002"), "2wo");
    EXPECT_FALSE(Exists("m.vztu.001.tmp"));
    EXPECT_FALSE(Exists("m.vztu.002.tmp"));
    std::filesystem::remove(Path("m.vztu.001"));
    std::filesystem::remove(Path("m.vztu.002"));
  }
}

TEST_F(OutOfPlaceUpdateArchiveTest, NothingIsReplacedWhenNotAsked) {
  WriteText("data.vztu", "old");
  auto archive = Create("data.vztu");
  archive->ProvideTmpVolumeStream(0)->WriteBuffer("new", 3);
  archive->SetReplaceVolumes(false);
  archive->Compress();
  EXPECT_EQ(ReadText("data.vztu"), "old");
}

TEST_F(OutOfPlaceUpdateArchiveTest, StreamVolumesAreCopiedOver) {
  auto archive = ClassOf<TTestUpdateArchive>().Create(nullptr, 0, false);
  auto* dest = new TMemoryStream;
  auto* src = new TMemoryStream;
  std::string big(10000, 'n');
  dest->WriteBuffer(std::string(20000, 'o').data(), 20000);
  src->WriteBuffer(big.data(), static_cast<int32_t>(big.size()));
  archive->AddVolume(dest, src, 0, true, true);
  archive->Compress();
  ASSERT_EQ(dest->GetSize(), 10000);
  EXPECT_EQ(std::memcmp(dest->Memory(), big.data(), big.size()), 0);
}

// A mix of old and new volumes is no archive: one volume that cannot be replaced leaves every
// other one old (those a handler replaced itself are the handler's) and no temporary behind.
TEST_F(OutOfPlaceUpdateArchiveTest, OneVolumeThatCannotBeReplacedKeepsAllOld) {
  auto archive = ClassOf<TTestUpdateArchive>().Create(nullptr, 0, false);
  TMemoryStream unowned;
  archive->AddVolume(Path("v1"), Path("v1.tmp"), 0);
  archive->AddVolume(Path("v2"), Path("v2.tmp"), 0);
  archive->Volumes(1).FStream = TVazStreamHolder::Lent(&unowned);
  archive->AddVolume(Path("v3"), Path("v3.tmp"), 0);
  WriteText("v2.tmp", "2");
  WriteText("v3.tmp", "3");
  WriteText("v3", "old 3");
  std::vector<std::string> asked;
  archive->SetOnReplace([&](TVazCompressionArchive*, const std::string& src, const std::string&, TStream*&,
                            TStream*&, bool&, bool&) {
    asked.push_back(src);
    return src == Path("v1.tmp");  // the handler replaces the first itself
  });
  try {
    archive->Compress();
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), kReplaceFailed);
  }
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_FALSE(Exists("v2.tmp"));
  EXPECT_FALSE(Exists("v3.tmp"));
  EXPECT_FALSE(Exists("v2"));
  EXPECT_EQ(ReadText("v3"), "old 3");
  EXPECT_EQ(archive->Volumes(1).Stream(), &unowned);
}

TEST_F(OutOfPlaceUpdateArchiveTest, MissingTemporaryFileFailsTheReplacement) {
  auto archive = Create("data.vztu");
  archive->Volumes(0).FTmpFileName = Path("never-written.tmp");
  EXPECT_THROW(archive->Compress(), EVazCompressionError);
}

}  // namespace
}  // namespace vaz
