/*
 * Exercises an in-memory stream's growth, seeking, truncation and file round trip, then the errors
 * a stream base raises when a transfer or resize cannot be done. The memory tests run in a
 * temporary folder of their own, which only the round trip writes to.
 */
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>

#include "TempFolder.h"
using vaz::test::TempFolderTest;

#include <cstring>

using namespace vaz;

using MemoryStreamTest = TempFolderTest;

TEST_F(MemoryStreamTest, GrowsSeeksAndClears) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  EXPECT_EQ(s.GetSize(), 3);
  EXPECT_EQ(std::memcmp(s.Memory(), "abc", 3), 0);
  // Writing past the end fills the gap with zeros.
  s.Seek(2, TSeekOrigin::soEnd);
  s.WriteBuffer("z", 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 6), std::string("abc\0\0z", 6));
  s.SetPosition(4);
  char c[4];
  EXPECT_EQ(s.Read(c, 4), 2);
  // The read above got 2 of 4 bytes and left the position at 6, so cutting the size to 2 must pull
  // it back to the new end.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(s.Read(c, 1), 0);
  EXPECT_THROW(s.Seek(-3, TSeekOrigin::soCurrent), EStreamError);
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST_F(MemoryStreamTest, FileRoundTrip) {
  TMemoryStream s;
  s.WriteBuffer("line\n\xff", 6);
  s.SaveToFile(Path("m"));
  EXPECT_EQ(ReadText("m"), "line\n\xff");
  TMemoryStream back;
  // Old contents and a position of 3 show that loading replaces and rewinds: appending would give
  // 9 bytes.
  back.WriteBuffer("old", 3);
  back.LoadFromFile(Path("m"));
  EXPECT_EQ(back.GetSize(), 6);
  EXPECT_EQ(back.Position(), 0);
  EXPECT_THROW(back.LoadFromFile(Path("none")), EFOpenError);
}

TEST(VazStream, SizeChangeRaisesItsOwnError) {
  struct TFixed : TVazStream {
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  } fixed;
  EXPECT_THROW(fixed.SetSize(1), EVazStreamError);
  EXPECT_THROW(fixed.WriteBuffer("x", 1), EVazStreamError);
  char c;
  EXPECT_THROW(fixed.ReadBuffer(&c, 1), EVazStreamError);
}
