// Faults on the way an update writes its archive: the N-th write, flush or file step of the
// replacement fails, for every N a good run makes, and a small file system fills up at many
// levels. Whatever fails, the old archive stays byte for byte as it was (and the `7z` command
// accepts it), no temporary file remains, and the error says why.
#include "BridgeTestSupport.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/formats/FormatArchive.h>
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>

namespace vaz::test {

// Counts the operations of a run and makes the one numbered FailAt fail (none when 0).
struct TFaultPlan {
  int Count = 0;
  int FailAt = 0;
  int Flushes = 0;       // of the temporary volumes
  int FolderFlushes = 0;
  bool NoHardLinks = false;  // a file system that refuses second names for a file
  std::string Cause;  // the system's text of the fault made
  int CauseCode = 0;
  bool Strike(int Code) {
    if (++Count != FailAt) return false;
    Cause = SysErrorMessage(Code);
    CauseCode = Code;
    errno = Code;
    return true;
  }
};

// A temporary volume file whose writes and flush go through the plan.
class TFaultyStream : public TStream {
 public:
  TFaultyStream(std::unique_ptr<TFileStream> File, TFaultPlan& Plan) : FFile(std::move(File)), FPlan(Plan) {}
  int32_t Read(void* Buffer, int32_t Count) override { return FFile->Read(Buffer, Count); }
  int32_t Write(const void* Buffer, int32_t Count) override {
    if (FPlan.Strike(ENOSPC)) Fail("write to");
    return FFile->Write(Buffer, Count);
  }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FFile->Seek(Offset, Origin); }
  int64_t GetSize() override { return FFile->GetSize(); }
  void SetSize(int64_t NewSize) override { FFile->SetSize(NewSize); }
  void Flush() override {
    ++FPlan.Flushes;
    if (FPlan.Strike(EIO)) Fail("flush");
    FFile->Flush();
  }

 private:
  [[noreturn]] void Fail(const char* Action) {
    throw EStreamError(std::string("Cannot ") + Action + " file \"" + FFile->FileName() + "\". " + FPlan.Cause,
                       FPlan.CauseCode, FFile->FileName());
  }
  std::unique_ptr<TFileStream> FFile;
  TFaultPlan& FPlan;
};

// The 7z update archive with the file steps of its replacement under the plan (the steps that
// undo a failed replacement run as they are: one fault at a time).
class TFaultyStepsArchive : public TVazFormatArchive<TVazSevenzipUpdateArchive, TVaz7zUpdateSettings> {
  VAZ_ARCHIVE_CLASS(TFaultyStepsArchive)

  TFaultPlan* Plan = nullptr;

 protected:
  bool VolumeFileStep(TVazVolumeFileStep Step, const std::string& From, const std::string& To) override {
    const bool undoing = Step == TVazVolumeFileStep::vsRestore || Step == TVazVolumeFileStep::vsRemove;
    if (Plan && Step == TVazVolumeFileStep::vsFlushDirectory) ++Plan->FolderFlushes;
    if (Plan && Plan->NoHardLinks && Step == TVazVolumeFileStep::vsKeepOld) {
      errno = EPERM;
      return false;
    }
    if (!undoing && Plan && Plan->Strike(EACCES)) return false;
    return TVazOutOfPlaceUpdateArchive::VolumeFileStep(Step, From, To);
  }
};

VAZ_DEFINE_ARCHIVE_CLASS(TFaultyStepsArchive, TVaz7zUpdateArchive)

namespace {

// An old archive and an update of it: a.bin and b.txt in the old one; Drop is dropped and c.txt
// (CSize bytes) added. Volumes of VolumeSize bytes when it is not 0 (stored, so that sizes are
// known), numbered data.7z.001, ...
struct TUpdateCase {
  const char* Name;
  int64_t VolumeSize;
  const char* Drop;
  size_t CSize;
};

const TUpdateCase kCases[] = {
    {"SingleVolume", 0, "b.txt", 20000},
    // 3 old volumes, 4 new ones.
    {"MoreVolumes", 16 * 1024, "b.txt", 20000},
    // 3 old volumes, 1 new one: the old volumes 2 and 3 must go with the old archive.
    {"FewerVolumes", 16 * 1024, "a.bin", 2000},
};

class WriteFault : public BridgeTest, public ::testing::WithParamInterface<TUpdateCase> {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    WriteText("src/a.bin", Content(30000, 3));
    WriteText("src/b.txt", Content(12000, 4));
  }

  bool Multi() const { return GetParam().VolumeSize > 0; }
  std::string ArchiveName(const std::string& Folder) const {
    return Path(Folder + (Multi() ? "data.7z.%.3d" : "data.7z"));
  }
  std::string FirstVolume(const std::string& Folder) const { return Folder + (Multi() ? "data.7z.001" : "data.7z"); }

  template <class T>
  std::unique_ptr<T> Create(const std::string& Folder) const {
    auto archive = ClassOf<T>().Create(ArchiveName(Folder), GetParam().VolumeSize, Multi());
    if (Multi()) Supports<IVazArchiveCompressionLevel>(*archive)->SetCompressionLevel(0);
    return archive;
  }

  void MakeOldArchive(const std::string& Folder = "") const {
    auto archive = Create<TVaz7zUpdateArchive>(Folder);
    archive->AddFile("a.bin", Path("src/a.bin"));
    archive->AddFile("b.txt", Path("src/b.txt"));
    archive->Compress();
  }

  // The update on Archive; "" when it succeeded, else the error's text.
  std::string Update(TVazUpdateArchive& Archive) const {
    try {
      Archive.ListFiles();
      Archive.RemoveItem(GetParam().Drop);
      Archive.AddFile("c.txt", Path("src/c.txt"));
      Archive.Compress();
    } catch (const Exception& e) {
      return e.Message().empty() ? "(no message)" : e.Message();
    }
    return "";
  }

  // The update with the plan's faults in the temporary volumes' writes and flushes (streams
  // handed in by OnTmpVolume) and in the replacement's file steps.
  std::string UpdateUnder(TFaultPlan& Plan) const { return Update(*CreateUnder(Plan)); }
  std::unique_ptr<TFaultyStepsArchive> CreateUnder(TFaultPlan& Plan) const {
    auto archive = Create<TFaultyStepsArchive>("");
    archive->Plan = &Plan;
    archive->SetOnTmpVolume([&Plan](TVazCompressionArchive*, int32_t, std::string& FileName, TStream*& Stream,
                                    bool& OwnsStream) {
      if (Stream || FileName.empty()) return;
      std::unique_ptr<TFileStream> file = TFileStream::CreateNew(FileName);
      if (!file) throw EFCreateError("Temporary name taken: " + FileName);
      Stream = new TFaultyStream(std::move(file), Plan);
      OwnsStream = true;
    });
    return archive;
  }

  // Every file of Folder (not below it) but the sources and the filler, with its bytes.
  std::map<std::string, std::string> Snapshot(const std::string& Folder = "") const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Path(Folder))) {
      const std::string name = entry.path().filename().string();
      if (name == "src" || name == "filler" || name == "fs") continue;
      files[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : std::string("(not a file)");
    }
    return files;
  }
  void Restore(const std::map<std::string, std::string>& Files, const std::string& Folder = "") const {
    auto now = Snapshot(Folder);
    for (const auto& [name, bytes] : now)
      if (!Files.count(name)) std::filesystem::remove_all(Path(Folder + name));
    for (const auto& [name, bytes] : Files)
      if (now[name] != bytes) WriteText(Folder + name, bytes);
  }

  void ExpectOldArchiveAccepted(const std::string& Folder = "") const {
    const TCommandResult tested = Peer("t " + Quote(FirstVolume(Folder)));
    EXPECT_EQ(tested.ExitCode, 0) << tested.Output;
  }
  void ExpectNewArchive(const std::string& Folder = "") const {
    const TCommandResult tested = Peer("t " + Quote(FirstVolume(Folder)));
    ASSERT_EQ(tested.ExitCode, 0) << tested.Output;
    const auto entries = PeerListing(Path(FirstVolume(Folder)));
    std::map<std::string, std::string> expected{{"a.bin", "30000"}, {"b.txt", "12000"}};
    expected.erase(GetParam().Drop);
    expected["c.txt"] = std::to_string(GetParam().CSize);
    EXPECT_EQ(entries, expected);
    // Numbered volumes: every one but the last is full, so no old volume is left over.
    if (!Multi()) return;
    std::vector<uintmax_t> sizes;
    for (const auto& [name, bytes] : Snapshot(Folder))
      if (name.rfind("data.7z.", 0) == 0) sizes.push_back(bytes.size());
    ASSERT_FALSE(sizes.empty());
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
      EXPECT_EQ(sizes[i], static_cast<uintmax_t>(GetParam().VolumeSize)) << "volume " << i + 1;
  }
};

// Also where the old volumes cannot have a second name and are moved aside instead.
TEST_P(WriteFault, EveryWriteFlushAndMoveOfAnUpdateMayFail) {
  MakeOldArchive();
  WriteText("src/c.txt", Content(GetParam().CSize, 7));
  const auto old = Snapshot();
  for (const bool noHardLinks : {false, true}) {
    SCOPED_TRACE(noHardLinks ? "no hard links" : "hard links");
    Restore(old);
    TFaultPlan good;
    good.NoHardLinks = noHardLinks;
    ASSERT_EQ(UpdateUnder(good), "");
    ExpectNewArchive();
    const int operations = good.Count;
    // Every new volume reaches the disk before the old ones go, and so does their folder.
    int volumes = 0;
    for (const auto& [name, bytes] : Snapshot()) volumes += name.rfind("data.7z", 0) == 0;
    EXPECT_EQ(good.Flushes, volumes);
    EXPECT_EQ(good.FolderFlushes, 1);

    for (int n = 1; n <= operations; ++n) {
      SCOPED_TRACE("fault at operation " + std::to_string(n) + " of " + std::to_string(operations));
      Restore(old);
      TFaultPlan plan;
      plan.FailAt = n;
      plan.NoHardLinks = noHardLinks;
      const std::string error = UpdateUnder(plan);
      ASSERT_FALSE(plan.Cause.empty());
      EXPECT_NE(error, "");
      EXPECT_NE(error.find(plan.Cause), std::string::npos) << error;
      EXPECT_EQ(Snapshot(), old);
      ExpectOldArchiveAccepted();
    }
  }
}

// A new archive replaces nothing: it is written beside its name and moved in, but neither it
// nor its folder is flushed (as the 7z command and tar write theirs).
TEST_P(WriteFault, ANewArchiveIsMovedInWithoutFlushes) {
  TFaultPlan plan;
  auto archive = CreateUnder(plan);
  archive->AddFile("a.bin", Path("src/a.bin"));
  archive->AddFile("b.txt", Path("src/b.txt"));
  ASSERT_NO_THROW(archive->Compress());
  archive.reset();
  EXPECT_EQ(plan.Flushes, 0);
  EXPECT_EQ(plan.FolderFlushes, 0);
  EXPECT_EQ(Peer("t " + Quote(FirstVolume(""))).ExitCode, 0);
  for (const auto& [name, bytes] : Snapshot()) EXPECT_EQ(name.rfind("data.7z", 0), 0u) << name;
}

// A real failing move: a folder holds the name of the new archive's last volume. The volumes
// already moved in go back, the folder stays.
using WriteFaultFolder = WriteFault;

TEST_P(WriteFaultFolder, AFolderInTheWayOfANewVolumeUndoesTheOthers) {
  MakeOldArchive();
  WriteText("src/c.txt", Content(GetParam().CSize, 7));
  std::filesystem::create_directories(Path("data.7z.004/inside"));
  const auto old = Snapshot();
  auto archive = Create<TVaz7zUpdateArchive>("");
  const std::string error = Update(*archive);
  EXPECT_NE(error.find(SysErrorMessage(EISDIR)), std::string::npos) << error;
  EXPECT_EQ(Snapshot(), old);
  EXPECT_TRUE(std::filesystem::is_directory(Path("data.7z.004/inside")));
  ExpectOldArchiveAccepted();
}

// A small file system of its own that fills up: ENOSPC wherever the update happens to need the
// space. Needs root and tmpfs.
class WriteFaultFullDisk : public WriteFault {
 protected:
  void SetUp() override {
    WriteFault::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    std::filesystem::create_directory(Path("fs"));
    if (::mount("tmpfs", Path("fs").c_str(), "tmpfs", 0, "size=1m") != 0)
      GTEST_SKIP() << "tmpfs cannot be mounted: " << std::strerror(errno);
    Mounted = true;
  }
  void TearDown() override {
    if (Mounted) ::umount2(Path("fs").c_str(), MNT_DETACH);
    WriteFault::TearDown();
  }
  int64_t FreeBytes() const {
    struct statvfs fs {};
    if (::statvfs(Path("fs").c_str(), &fs) != 0) return 0;
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
  }
  // Takes space until only Free bytes are left.
  void LeaveFree(int64_t Free) const {
    std::filesystem::remove(Path("fs/filler"));
    const int64_t take = FreeBytes() - Free;
    if (take > 0) WriteText("fs/filler", std::string(static_cast<size_t>(take), 'f'));
  }

  bool Mounted = false;
};

TEST_P(WriteFaultFullDisk, AnUpdateThatRunsOutOfSpaceKeepsTheOldArchive) {
  MakeOldArchive("fs/");
  WriteText("src/c.txt", Content(GetParam().CSize, 7));
  const auto old = Snapshot("fs/");
  int64_t oldSize = 0;
  for (const auto& [name, bytes] : old) oldSize += static_cast<int64_t>(bytes.size());
  // From no room at all to room for a new archive bigger than the old one, page by page.
  constexpr int64_t kStep = 4096;
  int failures = 0, successes = 0;
  for (int64_t free = 0; free <= oldSize + 32 * 1024; free += kStep) {
    SCOPED_TRACE("free bytes " + std::to_string(free));
    Restore(old, "fs/");
    LeaveFree(free);
    auto archive = Create<TVaz7zUpdateArchive>("fs/");
    const std::string error = Update(*archive);
    archive.reset();
    if (error.empty()) {
      ++successes;
      ExpectNewArchive("fs/");
    } else {
      ++failures;
      EXPECT_NE(error.find(SysErrorMessage(ENOSPC)), std::string::npos) << error;
      EXPECT_EQ(Snapshot("fs/"), old);
      ExpectOldArchiveAccepted("fs/");
    }
  }
  EXPECT_GT(failures, 3);
  EXPECT_GT(successes, 0);
}

INSTANTIATE_TEST_SUITE_P(Archives, WriteFault, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });
// A new archive that cannot be completed leaves no file, and a file of its name stays as it
// was until the new archive is complete; at every fill level of the small file system.
TEST_P(WriteFaultFullDisk, ACompressThatRunsOutOfSpaceLeavesNoPartialFile) {
  WriteText("src/c.txt", Content(GetParam().CSize, 7));
  // First without a file of the archive's name, then over one (a stale file, not an archive).
  for (const bool overFile : {false, true}) {
    SCOPED_TRACE(overFile ? "over an existing file" : "new name");
    std::map<std::string, std::string> before;
    if (overFile) before[Multi() ? "data.7z.001" : "data.7z"] = "a file of the same name";
    int failures = 0, successes = 0;
    for (int64_t free = 0; free <= 80 * 1024; free += 4096) {
      SCOPED_TRACE("free bytes " + std::to_string(free));
      Restore(before, "fs/");
      LeaveFree(free);
      auto archive = Create<TVaz7zCompressArchive>("fs/");
      std::string error;
      try {
        archive->AddFile("a.bin", Path("src/a.bin"));
        archive->AddFile("c.txt", Path("src/c.txt"));
        archive->Compress();
      } catch (const Exception& e) {
        error = e.Message();
      }
      archive.reset();
      if (error.empty()) {
        ++successes;
        const TCommandResult tested = Peer("t " + Quote(FirstVolume("fs/")));
        EXPECT_EQ(tested.ExitCode, 0) << tested.Output;
      } else {
        ++failures;
        EXPECT_NE(error.find(SysErrorMessage(ENOSPC)), std::string::npos) << error;
        EXPECT_EQ(Snapshot("fs/"), before);
      }
    }
    EXPECT_GT(failures, 3);
    EXPECT_GT(successes, 0);
  }
}

// Written beside and moved over it, the file of the archive's name keeps its permissions.
TEST_P(WriteFault, ACompressOverAFileKeepsItsPermissions) {
  const std::string first = Multi() ? "data.7z.001" : "data.7z";
  WriteText(first, "a file of the same name");
  std::filesystem::permissions(Path(first), std::filesystem::perms(0640));
  auto archive = Create<TVaz7zCompressArchive>("");
  archive->AddFile("a.bin", Path("src/a.bin"));
  archive->Compress();
  archive.reset();
  EXPECT_EQ(std::filesystem::status(Path(first)).permissions(), std::filesystem::perms(0640));
  const TCommandResult tested = Peer("t " + Quote(first));
  EXPECT_EQ(tested.ExitCode, 0) << tested.Output;
  EXPECT_TRUE(TmpFiles().empty());
}

// Only there does the new archive have a 4th volume.
INSTANTIATE_TEST_SUITE_P(Archives, WriteFaultFolder, ::testing::Values(kCases[1]),
                         [](const auto& info) { return std::string(info.param.Name); });
INSTANTIATE_TEST_SUITE_P(Archives, WriteFaultFullDisk, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
