/*
 * Checks the file stream against real files: how each mode opens or creates, how reads, writes,
 * seeks and resizing move the position, and how failures are reported. Read may return fewer bytes
 * than asked, and 0 at the end, while ReadBuffer throws when it can't fill the whole request. Many
 * tests close the stream by leaving its scope before they look at the file, and some move the
 * system's file offset directly to check that the stream notices.
 */
#include <vazarchive/platform/Errors.h>
#include "FileUtils.h"
#include <vazarchive/platform/Stream.h>

#include "TempFolder.h"
using vaz::test::TempFolderTest;

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace vaz;

using FileStreamTest = TempFolderTest;

TEST_F(FileStreamTest, CreateEmptiesAnExistingFile) {
  WriteText("f", "old contents");
  {
    TFileStream s(Path("f"), TFileMode::fmCreate);
    EXPECT_EQ(s.GetSize(), 0);
    s.WriteBuffer("new", 3);
    // Reading and writing share one position, so it must go back to the start before the written
    // bytes can be read.
    s.SetPosition(0);
    char back[3];
    s.ReadBuffer(back, 3);
    EXPECT_EQ(std::string(back, 3), "new");
    EXPECT_EQ(s.FileName(), Path("f"));
    EXPECT_GE(s.Handle(), 0);
  }
  EXPECT_EQ(ReadText("f"), "new");
}

TEST_F(FileStreamTest, NewFilesFollowTheUmask) {
  // The umask applies to the whole process, so the old value is put back right after the file is
  // made. Requested mode 0666 without the bits in 027 leaves 0640.
  const mode_t old = umask(027);
  { TFileStream s(Path("f"), TFileMode::fmCreate); }
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(Path("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileStreamTest, OpeningModesForMissingFiles) {
  struct Case {
    TFileMode Mode;
    bool Creates;
  };
  for (const Case& c : {Case{TFileMode::fmOpenRead, false}, Case{TFileMode::fmOpenWrite, false},
                        Case{TFileMode::fmOpenReadWrite, false},
                        Case{TFileMode::fmOpenOrCreateWrite, true},
                        Case{TFileMode::fmOpenOrCreateReadWrite, true}}) {
    const std::string name = Path("missing");
    if (c.Creates) {
      { TFileStream s(name, c.Mode); }
      EXPECT_TRUE(FileExists(name));
      // Each case needs the file to be missing at its start, so a created one is removed again.
      EXPECT_TRUE(DeleteFile(name));
    } else {
      EXPECT_THROW(TFileStream(name, c.Mode), EFOpenError);
      EXPECT_FALSE(FileExists(name));
    }
  }
}

TEST_F(FileStreamTest, WritingModesKeepTheRest) {
  for (TFileMode mode : {TFileMode::fmOpenWrite, TFileMode::fmOpenReadWrite,
                         TFileMode::fmOpenOrCreateWrite, TFileMode::fmOpenOrCreateReadWrite}) {
    WriteText("f", "abcdef");
    {
      TFileStream s(Path("f"), mode);
      s.WriteBuffer("XY", 2);
    }
    // Only the first two of six bytes change: these modes start at position 0 and do not truncate.
    EXPECT_EQ(ReadText("f"), "XYcdef");
  }
}

TEST_F(FileStreamTest, ReadOnlyCannotWriteAndReadsToTheEnd) {
  WriteText("f", "hello");
  TFileStream s(Path("f"), TFileMode::fmOpenRead);
  EXPECT_THROW(s.WriteBuffer("x", 1), EStreamError);
  char buffer[16];
  EXPECT_EQ(s.Read(buffer, sizeof buffer), 5);
  EXPECT_EQ(s.Read(buffer, sizeof buffer), 0);
  s.SetPosition(1);
  // From position 1 only four of the five bytes remain, so a request for five must throw.
  EXPECT_THROW(s.ReadBuffer(buffer, 5), EStreamError);
}

TEST_F(FileStreamTest, SeekAndSetSize) {
  TFileStream s(Path("f"), TFileMode::fmCreate);
  s.WriteBuffer("0123456789", 10);
  // Three back from the end of ten bytes is 7, and one further on is 8.
  EXPECT_EQ(s.Seek(-3, TSeekOrigin::soEnd), 7);
  EXPECT_EQ(s.Seek(1, TSeekOrigin::soCurrent), 8);
  // Position 8 lies beyond the new size and is pulled back to 4.
  s.SetSize(4);
  EXPECT_EQ(s.GetSize(), 4);
  EXPECT_EQ(s.Position(), 4);
  s.SetSize(100);
  EXPECT_EQ(s.GetSize(), 100);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

// The end a read met is not remembered past a change of the file: what was written or grown
// there since is read.
TEST_F(FileStreamTest, TheEndOfTheFileMovesWithWhatIsWritten) {
  WriteText("f", "abc");
  TFileStream s(Path("f"), TFileMode::fmOpenReadWrite);
  char buffer[16];
  EXPECT_EQ(s.Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(s.Read(buffer, sizeof buffer), 0);
  // The position is 3 after the reads, so the two bytes are appended and the file holds abcde.
  s.WriteBuffer("de", 2);
  s.SetPosition(3);
  ASSERT_EQ(s.Read(buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(buffer, 2), "de");
  EXPECT_EQ(s.Read(buffer, sizeof buffer), 0);
  s.SetSize(8);
  // Growing the file leaves the position at 5, so three of the eight bytes remain to be read.
  EXPECT_EQ(s.Read(buffer, sizeof buffer), 3);
}

TEST_F(FileStreamTest, ErrorsNameTheFileAndTheCause) {
  try {
    TFileStream s(Path("no/such/dir/f"), TFileMode::fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    // The missing parent folder is the cause here, so the message carries the text for ENOENT.
    EXPECT_EQ(e.Message(), FCreateErrorMessage(Path("no/such/dir/f"), ENOENT));
  }
  // On Linux a folder can be opened for reading at the system level, so the stream has to turn it
  // down itself.
  EXPECT_THROW(TFileStream(Dir, TFileMode::fmOpenRead), EFOpenError);
}

TEST_F(FileStreamTest, TransferErrorsAreNotEndOfFile) {
  // /dev/full refuses every write with ENOSPC.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TFileStream full("/dev/full", TFileMode::fmOpenWrite);
  try {
    // The failure must arrive as an exception with the system's text; a short count would look
    // like an ordinary partial transfer.
    full.Write("x", 1);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_NE(e.Message().find(SysErrorMessage(ENOSPC)), std::string::npos) << e.Message();
  }
}

TEST_F(FileStreamTest, CopyFromWholeSourceOrCount) {
  TMemoryStream source;
  std::string data(200000, 'x');
  // The bytes repeat only every 256 positions, so a block copied to a wrong place or left out
  // would usually show up in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  source.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
  {
    TFileStream s(Path("f"), TFileMode::fmCreate);
    // Count 0 means everything, from the start, whatever the source position.
    EXPECT_EQ(s.CopyFrom(source, 0), 200000);
    source.SetPosition(10);
    // With a count the copy starts at the source's current position, so bytes 10 to 14 are added
    // behind the full copy.
    EXPECT_EQ(s.CopyFrom(source, 5), 5);
  }
  EXPECT_EQ(ReadText("f"), data + data.substr(10, 5));
  source.SetPosition(source.GetSize() - 1);
  TMemoryStream target;
  // One byte is left but two are asked for; a counted copy that comes up short throws.
  EXPECT_THROW(target.CopyFrom(source, 2), EStreamError);
}

// The stream answers positions from its own record; the system's offset must agree with it
// after every kind of move, also when the handle was used to move it behind the stream's back.
TEST_F(FileStreamTest, PositionAgreesWithTheSystemAfterEveryMove) {
  TFileStream s(Path("f"), TFileMode::fmCreate);
  // Seeking by zero from the current position returns the system's offset without changing it.
  auto system = [&] { return static_cast<int64_t>(lseek(s.Handle(), 0, SEEK_CUR)); };
  s.WriteBuffer("abcdef", 6);
  EXPECT_EQ(s.Position(), 6);
  EXPECT_EQ(system(), 6);
  s.SetPosition(2);
  // Setting the same position twice must do no harm: the next read still returns the third byte.
  s.SetPosition(2);
  char c = 0;
  s.ReadBuffer(&c, 1);
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(s.Position(), 3);
  s.SetSize(1);
  EXPECT_EQ(s.Position(), 1);
  EXPECT_EQ(s.Seek(0, TSeekOrigin::soEnd), 1);
  // This moves the offset past the stream's own record; Position must report 0 and the next write
  // must land there.
  ASSERT_EQ(lseek(s.Handle(), 0, SEEK_SET), 0);
  EXPECT_EQ(s.Position(), 0);
  s.WriteBuffer("z", 1);
  EXPECT_EQ(s.Position(), 1);
  EXPECT_EQ(system(), 1);
  EXPECT_EQ(s.Read(&c, 1), 0);
  // Both seeks aim before the start of the file. They throw, and the position stays at 1.
  EXPECT_THROW(s.Seek(-5, TSeekOrigin::soCurrent), EStreamError);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  EXPECT_EQ(s.Position(), 1);
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soEnd), 0);
  EXPECT_EQ(system(), 0);
  EXPECT_EQ(ReadText("f"), "z");
}

TEST_F(FileStreamTest, OpenExistingAnswersNothingForMissingFilesAndFolders) {
  // A null result stands for "no such file", so callers can tell a missing file without catching
  // an exception.
  EXPECT_EQ(TFileStream::OpenExisting(Path("missing")), nullptr);
  EXPECT_EQ(TFileStream::OpenExisting(Path("missing/below")), nullptr);
  ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
  EXPECT_EQ(TFileStream::OpenExisting(Path("dir")), nullptr);
  WriteText("f", "text");
  const auto s = TFileStream::OpenExisting(Path("f"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSize(), 4);
  EXPECT_THROW(s->WriteBuffer("x", 1), EStreamError);
}

// A temporary file is made new or not at all: whatever holds the name (a file, a folder, a
// link, dangling or not) stays as it was.
TEST_F(FileStreamTest, ExclusiveCreationTouchesNothingThatHoldsTheName) {
  WriteText("taken", "someone's");
  std::filesystem::create_directory(Path("folder"));
  // The link's target does not exist. An ordinary creating open would follow the link and make it,
  // which the check on target rules out.
  std::filesystem::create_symlink(Path("target"), Path("dangling"));
  for (const char* name : {"taken", "folder", "dangling"}) {
    SCOPED_TRACE(name);
    // CreateNew answers a taken name with null, whereas the constructor throws with the text for
    // EEXIST.
    EXPECT_EQ(TFileStream::CreateNew(Path(name)), nullptr);
    try {
      TFileStream s(Path(name), TFileMode::fmCreateExclusive);
      FAIL();
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message(), FCreateErrorMessage(Path(name), EEXIST));
    }
  }
  EXPECT_EQ(ReadText("taken"), "someone's");
  EXPECT_FALSE(Exists("target"));
  const auto fresh = TFileStream::CreateNew(Path("fresh"));
  ASSERT_NE(fresh, nullptr);
  fresh->WriteBuffer("new", 3);
  // The stream is still open when the file is read back through its path, so the data is flushed
  // first.
  fresh->Flush();
  EXPECT_EQ(ReadText("fresh"), "new");
  // Null is kept for a taken name; other failures, such as a missing folder, still throw.
  EXPECT_THROW(TFileStream::CreateNew(Path("no/such/dir/f")), EFCreateError);
}
