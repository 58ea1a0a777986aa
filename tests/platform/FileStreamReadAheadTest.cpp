// Reads of a file stream in every pattern an archive reader uses (small headers, skips, far
// jumps back and forth, large reads, reads across the end) give the file's bytes, also when the
// file is written through the stream or changes behind it.
#include <vazarchive/platform/Stream.h>

#include "TempFolder.h"
using vaz::test::TempFolderTest;

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace vaz;

namespace {

using FileStreamReadAheadTest = TempFolderTest;

std::string Pattern(size_t size) {
  std::string data(size, '\0');
  uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return data;
}

struct TRead {
  int64_t At;  // -1: where the last read ended
  int32_t Count;
};

TEST_F(FileStreamReadAheadTest, EveryPatternOfReadsGivesTheFilesBytes) {
  const std::string data = Pattern(3 * 1024 * 1024 + 777);
  WriteText("f", data);
  const auto size = static_cast<int64_t>(data.size());
  const struct {
    const char* Name;
    std::vector<TRead> Reads;
  } cases[] = {
      {"headers and small data in order", {{0, 512}, {-1, 1024}, {-1, 512}, {-1, 3000}, {-1, 512}}},
      {"headers skipping data", {{0, 512}, {5120, 512}, {9728, 512}, {300000, 512}, {300512, 512}}},
      {"across the blocks' ends", {{16 * 1024 - 3, 10}, {-1, 40000}, {-1, 60000}, {-1, 65535}, {-1, 100}}},
      {"far jumps both ways", {{2000000, 512}, {100, 512}, {3000000, 4096}, {2999000, 2000}, {0, 1}}},
      {"large reads beside small ones", {{10, 100}, {-1, 200000}, {-1, 5}, {-1, 1 << 20}, {-1, 64 * 1024}}},
      {"reads over the end", {{size - 100, 512}, {size - 70000, 100000}, {size - 1, 1}, {size, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFileStream s(Path("f"), TFileMode::fmOpenRead);
    int64_t at = 0;
    for (const TRead& r : c.Reads) {
      if (r.At >= 0) s.SetPosition(at = r.At);
      std::string got(static_cast<size_t>(r.Count), '\0');
      const int32_t n = s.Read(got.data(), r.Count);
      const int64_t expected = std::max<int64_t>(0, std::min<int64_t>(r.Count, size - at));
      ASSERT_EQ(n, expected) << "at " << at;
      EXPECT_EQ(got.substr(0, static_cast<size_t>(n)), data.substr(static_cast<size_t>(at), static_cast<size_t>(n)))
          << "at " << at;
      at += n;
      EXPECT_EQ(s.Position(), at);
    }
    // After the end, nothing more.
    s.SetPosition(size);
    char c1;
    EXPECT_EQ(s.Read(&c1, 1), 0);
  }
}

// What was read ahead is not served once the stream itself changed the file there.
TEST_F(FileStreamReadAheadTest, WritesAndSizeChangesThroughTheStreamAreRead) {
  WriteText("f", Pattern(100000));
  TFileStream s(Path("f"), TFileMode::fmOpenReadWrite);
  char buffer[8];
  s.ReadBuffer(buffer, 8);
  s.SetPosition(50000);
  s.WriteBuffer("new", 3);
  s.SetPosition(50000);
  s.ReadBuffer(buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "new");
  s.SetPosition(10);
  s.ReadBuffer(buffer, 1);
  s.SetSize(20);
  s.SetPosition(15);
  EXPECT_EQ(s.Read(buffer, 8), 5);
  s.SetSize(30000);
  s.SetPosition(29990);
  ASSERT_EQ(s.Read(buffer, 8), 8);
  EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
}

// A file that grows or shrinks after it was opened is read as it is at the read, small and
// large reads alike: the size seen at the open decides nothing.
TEST_F(FileStreamReadAheadTest, AFileChangingBehindTheStreamIsReadAsItIs) {
  for (const int32_t count : {100, 200000}) {
    SCOPED_TRACE(count);
    const std::string data = Pattern(150000);
    WriteText("grows", data.substr(0, 1000));
    WriteText("shrinks", data);
    TFileStream grows(Path("grows"), TFileMode::fmOpenRead);
    TFileStream shrinks(Path("shrinks"), TFileMode::fmOpenRead);
    WriteText("grows", data);
    ASSERT_EQ(truncate(Path("shrinks").c_str(), 600), 0);

    std::string got(static_cast<size_t>(count), '\0');
    grows.SetPosition(900);
    const int32_t n = grows.Read(got.data(), count);
    ASSERT_EQ(n, std::min<int32_t>(count, 150000 - 900));
    EXPECT_EQ(got.substr(0, static_cast<size_t>(n)), data.substr(900, static_cast<size_t>(n)));

    shrinks.SetPosition(500);
    ASSERT_EQ(shrinks.Read(got.data(), count), 100);
    EXPECT_EQ(got.substr(0, 100), data.substr(500, 100));
    EXPECT_EQ(shrinks.Read(got.data(), count), 0);
  }
}

// Handing out the handle lets its holder change the file; the stream reads it afresh.
TEST_F(FileStreamReadAheadTest, WhatTheHandlesHolderWroteIsRead) {
  WriteText("f", Pattern(5000));
  TFileStream s(Path("f"), TFileMode::fmOpenReadWrite);
  char buffer[4];
  s.ReadBuffer(buffer, 4);
  ASSERT_EQ(pwrite(s.Handle(), "held", 4, 2000), 4);
  s.SetPosition(2000);
  s.ReadBuffer(buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "held");
}

}  // namespace
