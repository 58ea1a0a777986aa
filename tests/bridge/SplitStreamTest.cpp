// Volume splitting over memory volumes: where bytes land, how seeks cross volume borders,
// and what the size of the whole row is.
#include "SplitStream.h"

#include <vazarchive/platform/Errors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vaz {
namespace {

// Volumes 0..Available-1 exist (made on first request); later ones cannot be obtained.
struct MemoryVolumes {
  int32_t Available = 100;
  // One limit for every volume; 0 means no limit, which the unlimited seek case relies on.
  int64_t MaxSize = 100;
  // The streams are owned here and the split stream gets bare pointers. They stay valid while the
  // vector grows, because each stream is a heap object of its own.
  std::vector<std::unique_ptr<TMemoryStream>> Volumes;
  // Logged before the availability check, so refused requests count too. Tests clear it to look at
  // one phase alone.
  std::vector<int32_t> Requests;

  // Asking for a volume also creates the ones before it: a first request for 2 makes 0, 1 and 2.
  TStream* Volume(int32_t index) {
    Requests.push_back(index);
    if (index >= Available) return nullptr;
    while (static_cast<int32_t>(Volumes.size()) <= index) Volumes.push_back(std::make_unique<TMemoryStream>());
    return Volumes[index].get();
  }
  int64_t Size(int32_t index) const { return Volumes[index]->GetSize(); }
  // Expects an object without volumes. The byte value is the index plus one, so volume 0 holds
  // ones and volume 1 twos. Each volume is left positioned at its end, so a reader has to place it
  // itself.
  void Fill(std::initializer_list<int> sizes) {
    int32_t i = 0;
    for (int size : sizes) {
      Volume(i++);
      std::vector<uint8_t> bytes(size, static_cast<uint8_t>(i));
      // A size of 0 still leaves an existing, empty volume, which differs from one that cannot be
      // obtained.
      if (size) Volumes.back()->WriteBuffer(bytes.data(), size);
    }
    Requests.clear();
  }
  // The handlers capture this object by pointer, so it must outlive the stream and stay in place.
  // MaxSize and Available are read at each call and may change after the stream is made.
  std::unique_ptr<TVazDynamicSplitStream> Stream(bool forcePosition = false) {
    auto s = std::make_unique<TVazDynamicSplitStream>(forcePosition);
    s->SetOnVolume([this](int32_t i) { return Volume(i); });
    s->SetOnVolumeMaxSize([this](int32_t) { return MaxSize; });
    return s;
  }
};

// Each byte equals its index modulo 256. The tests stay at 250 or fewer, so a byte found in a
// volume names its source position.
std::vector<uint8_t> Bytes(int count) {
  std::vector<uint8_t> bytes(count);
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

TEST(SplitStream, WriteFillsVolumesUpToTheirLimit) {
  MemoryVolumes v;
  auto s = v.Stream();
  const auto data = Bytes(250);
  EXPECT_EQ(s->Write(data.data(), 250), 250);
  EXPECT_EQ(s->Position(), 250);
  ASSERT_EQ(v.Volumes.size(), 3u);
  EXPECT_EQ(v.Size(0), 100);
  EXPECT_EQ(v.Size(1), 100);
  EXPECT_EQ(v.Size(2), 50);
  // Source byte 100 opens volume 1, and byte 249 sits at 200 + 49, the last place written in
  // volume 2.
  EXPECT_EQ(v.Volumes[1]->Memory()[0], 100);
  EXPECT_EQ(v.Volumes[2]->Memory()[49], 249);
}

TEST(SplitStream, WriteStopsWhereTheNextVolumeIsMissing) {
  MemoryVolumes v;
  v.Available = 2;
  auto s = v.Stream();
  const auto data = Bytes(250);
  // A missing volume gives a short count, 100 + 100, and no exception.
  EXPECT_EQ(s->Write(data.data(), 250), 200);
  EXPECT_EQ(s->Position(), 200);
}

TEST(SplitStream, ReadCrossesVolumesAndStopsAtTheEnd) {
  MemoryVolumes v;
  v.Fill({100, 100, 50});
  // Set after Fill, which needs the volumes to be available. With the default of 100 the read
  // would be handed new empty volumes instead of meeting a missing one.
  v.Available = 3;
  auto s = v.Stream();
  std::vector<uint8_t> buffer(300);
  EXPECT_EQ(s->Read(buffer.data(), 300), 250);
  EXPECT_EQ(buffer[99], 1);
  EXPECT_EQ(buffer[100], 2);
  EXPECT_EQ(buffer[249], 3);
  EXPECT_EQ(s->Read(buffer.data(), 10), 0);
}

struct SeekCase {
  const char* Name;
  int32_t Available;
  int64_t MaxSize;
  int64_t WriteFirst;
  int64_t Target;
  int64_t Expected;
  int64_t ExpectedVolumePosition;  // position of the current volume's stream
  size_t ExpectedVolume;           // volume whose stream the next write reaches
};

class SplitStreamSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SplitStreamSeek, EndsWhereExpected) {
  const SeekCase& c = GetParam();
  MemoryVolumes v;
  v.Available = c.Available;
  v.MaxSize = c.MaxSize;
  auto s = v.Stream();
  const auto data = Bytes(static_cast<int>(c.WriteFirst));
  // A case with 0 starts seeking on a stream that has not asked for a volume yet.
  if (c.WriteFirst) {
    ASSERT_EQ(s->Write(data.data(), static_cast<int32_t>(c.WriteFirst)), c.WriteFirst);
  }
  const size_t volumesBefore = v.Volumes.size();
  EXPECT_EQ(s->Seek(c.Target, TSeekOrigin::soBeginning), c.Expected);
  EXPECT_EQ(s->Position(), c.Expected);
  // Writing one marker byte shows which volume is current and where.
  const uint8_t marker = 0xEE;
  ASSERT_EQ(s->Write(&marker, 1), 1);
  ASSERT_LT(c.ExpectedVolume, v.Volumes.size());
  // The marker itself moves the volume on by one, hence the + 1.
  EXPECT_EQ(v.Volumes[c.ExpectedVolume]->Position(), c.ExpectedVolumePosition + 1);
  EXPECT_EQ(v.Volumes[c.ExpectedVolume]->Memory()[c.ExpectedVolumePosition], marker);
  EXPECT_GE(v.Volumes.size(), volumesBefore);
}

// A border belongs to the next volume: with a limit of 100, target 100 is volume 1 at 0, and 220
// is volume 2 at 20. A negative target depends on the start: from volume 2 it ends at 0, from 40
// within volume 0 it changes nothing. Without a limit, 500 stays in volume 0 beyond its ten bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitStreamSeek,
    ::testing::Values(
        SeekCase{"IntoSecondVolume", 100, 100, 250, 100, 100, 0, 1},
        SeekCase{"FreshStreamToBorder", 100, 100, 0, 100, 100, 0, 1},
        SeekCase{"WithinThirdVolume", 100, 100, 250, 220, 220, 20, 2},
        SeekCase{"BackIntoFirstVolume", 100, 100, 250, 30, 30, 30, 0},
        SeekCase{"NegativeFromLaterVolumeEndsAtZero", 100, 100, 250, -5, 0, 0, 0},
        SeekCase{"NegativeFromFirstVolumeStays", 100, 100, 40, -5, 40, 40, 0},
        SeekCase{"UnlimitedVolumeKeepsBeyondEnd", 100, 0, 10, 500, 500, 500, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SplitStream, SeekToBorderWithoutNextVolumeStaysInFirst) {
  MemoryVolumes v;
  v.Available = 1;
  auto s = v.Stream();
  // The seek reports 100 although volume 1 is refused: the position is then the full end of volume
  // 0.
  EXPECT_EQ(s->Seek(100, TSeekOrigin::soBeginning), 100);
  // The volume is full, and there is no next one: nothing more can be written.
  const uint8_t b = 1;
  EXPECT_EQ(s->Write(&b, 1), 0);
  EXPECT_EQ(v.Volumes.size(), 1u);
  EXPECT_EQ(s->Position(), 100);
}

// A reader that seeks to the very end of a row whose last volume is full reads nothing there,
// and a seek back from the end reads the byte before it.
TEST(SplitStream, ReadAtTheEndOfAFullLastVolumeGivesNothing) {
  MemoryVolumes v;
  v.Fill({100, 100});
  v.Available = 2;
  // Differs from the twos that Fill wrote, so reading it proves position 199 and not merely the
  // right volume.
  v.Volumes[1]->Memory()[99] = 9;
  auto s = v.Stream();
  uint8_t b = 0;
  EXPECT_EQ(s->Seek(0, TSeekOrigin::soEnd), 200);
  EXPECT_EQ(s->Read(&b, 1), 0);
  EXPECT_EQ(s->Seek(200, TSeekOrigin::soBeginning), 200);
  EXPECT_EQ(s->Read(&b, 1), 0);
  EXPECT_EQ(s->Position(), 200);
  EXPECT_EQ(s->Seek(-1, TSeekOrigin::soEnd), 199);
  ASSERT_EQ(s->Read(&b, 1), 1);
  EXPECT_EQ(b, 9);
}

TEST(SplitStream, SizeCountsUpToTheFirstEmptyVolumeAndRestoresPosition) {
  MemoryVolumes v;
  v.Fill({100, 100, 50, 0});
  auto s = v.Stream();
  EXPECT_EQ(s->Seek(120, TSeekOrigin::soBeginning), 120);
  v.Requests.clear();
  // 100 + 100 + 50, ended by the empty volume 3. Volume 4 would be granted if asked for, so the
  // zero count below shows that the search stopped.
  EXPECT_EQ(s->GetSize(), 250);
  EXPECT_EQ(std::count(v.Requests.begin(), v.Requests.end(), 3), 1);
  EXPECT_EQ(std::count(v.Requests.begin(), v.Requests.end(), 4), 0);
  EXPECT_EQ(s->Position(), 120);
  uint8_t b = 0;
  ASSERT_EQ(s->Read(&b, 1), 1);
  EXPECT_EQ(b, 2);  // volume 1 again, at in-volume position 20
  EXPECT_EQ(v.Volumes[1]->Position(), 21);
}

TEST(SplitStream, SeekFromEndUsesTheWholeSize) {
  MemoryVolumes v;
  v.Fill({100, 100, 50});
  v.Available = 3;
  auto s = v.Stream();
  // 250 - 10 is 240, which is volume 2 at 40.
  EXPECT_EQ(s->Seek(-10, TSeekOrigin::soEnd), 240);
  uint8_t b = 0;
  ASSERT_EQ(s->Read(&b, 1), 1);
  EXPECT_EQ(b, 3);
}

TEST(SplitStream, SetSizeSizesVolumesInOrderAndLeavesLaterOnes) {
  MemoryVolumes v;
  v.Fill({30, 0, 70});
  auto s = v.Stream();
  // Volume 0 grows from 30 to its limit of 100 and volume 1 takes the remaining 50. Volume 2 is
  // past the new size and keeps its 70 bytes.
  s->SetSize(150);
  EXPECT_EQ(v.Size(0), 100);
  EXPECT_EQ(v.Size(1), 50);
  EXPECT_EQ(v.Size(2), 70);
  EXPECT_EQ(s->Position(), 0);
}

TEST(SplitStream, ForcedPositionSurvivesOutsideMovesOfTheVolume) {
  MemoryVolumes v;
  auto s = v.Stream(/*forcePosition=*/true);
  const auto data = Bytes(20);
  ASSERT_EQ(s->Write(data.data(), 10), 10);
  v.Volumes[0]->Seek(0, TSeekOrigin::soBeginning);  // someone else moved the shared stream
  ASSERT_EQ(s->Write(data.data() + 10, 10), 10);
  // Without the repositioning the second ten bytes would land on the first ten, and the size would
  // stay 10.
  EXPECT_EQ(v.Size(0), 20);
  EXPECT_EQ(v.Volumes[0]->Memory()[15], 15);
}

TEST(SplitStream, BadOriginRaises) {
  MemoryVolumes v;
  auto s = v.Stream();
  // A value outside the enumeration, cast in to reach the check on the origin.
  EXPECT_THROW(s->Seek(0, static_cast<TSeekOrigin>(7)), EVazStreamError);
}

TEST(SplitStream, WithoutHandlersThereIsNothing) {
  TVazDynamicSplitStream s(false);
  uint8_t b = 0;
  // Unset handlers count as no volume at all: each call gives 0, and even a seek to 10 stays at 0.
  EXPECT_EQ(s.Write(&b, 1), 0);
  EXPECT_EQ(s.Read(&b, 1), 0);
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.Seek(10, TSeekOrigin::soBeginning), 0);
}

}  // namespace
}  // namespace vaz
