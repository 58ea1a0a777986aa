// The split stream against one flat memory stream as the model: a random row of writes,
// seeks, reads and size changes over memory volumes whose limits come from the input must
// leave the same bytes, positions and sizes as on the flat stream, and the volumes joined in
// order must be the flat stream's bytes, each volume but the last filled to its limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/bridge/SplitStream.h"
#include "fuzz/FuzzCheck.h"

using namespace vaz;

namespace {

constexpr int64_t kMaxSize = 4096;

// Volumes are made on first request, as a writer makes them; while reading, a volume that was
// never made does not exist, as a reader finds no file.
struct TMemoryVolumes {
  std::vector<uint8_t> Limits;  // cycled; 0 is no limit
  std::vector<std::unique_ptr<TMemoryStream>> Volumes;
  bool Reading = false;

  TStream* Volume(int32_t index) {
    VAZ_FUZZ_CHECK(index >= 0);
    if (index >= static_cast<int32_t>(Volumes.size())) {
      if (Reading || index > kMaxSize + 1) return nullptr;
      while (static_cast<int32_t>(Volumes.size()) <= index) Volumes.push_back(std::make_unique<TMemoryStream>());
    }
    return Volumes[static_cast<size_t>(index)].get();
  }
  int64_t Limit(int32_t index) const { return Limits[static_cast<size_t>(index) % Limits.size()]; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  TMemoryVolumes volumes;
  const bool forcePosition = input.ConsumeBool();
  const size_t limitCount = input.ConsumeIntegralInRange<size_t>(1, 8);
  for (size_t i = 0; i < limitCount; ++i) volumes.Limits.push_back(input.ConsumeIntegralInRange<uint8_t>(0, 24));

  TVazDynamicSplitStream split(forcePosition);
  split.SetOnVolume([&](int32_t i) { return volumes.Volume(i); });
  split.SetOnVolumeMaxSize([&](int32_t i) { return volumes.Limit(i); });
  TMemoryStream model;

  for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
    const int64_t modelSize = model.GetSize();
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
        const auto count = static_cast<int32_t>(bytes.size());
        if (model.Position() + count > kMaxSize) break;
        VAZ_FUZZ_CHECK(split.Write(bytes.data(), count) == model.Write(bytes.data(), count));
        break;
      }
      case 1: {
        const auto count = input.ConsumeIntegralInRange<int32_t>(0, 64);
        std::vector<uint8_t> got(static_cast<size_t>(count)), want(static_cast<size_t>(count));
        volumes.Reading = true;
        const int32_t n = split.Read(got.data(), count);
        volumes.Reading = false;
        VAZ_FUZZ_CHECK(n == model.Read(want.data(), count));
        VAZ_FUZZ_CHECK(std::equal(got.begin(), got.begin() + n, want.begin()));
        break;
      }
      case 2: {
        // Inside the stream only: past its end a row of volumes has no bytes to stand for the gap.
        const auto origin = static_cast<TSeekOrigin>(input.ConsumeIntegralInRange<int>(0, 2));
        const int64_t base =
            origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? model.Position() : modelSize;
        const int64_t offset = input.ConsumeIntegralInRange<int64_t>(-base, modelSize - base);
        VAZ_FUZZ_CHECK(split.Seek(offset, origin) == model.Seek(offset, origin));
        break;
      }
      case 3: {
        const int64_t newSize = input.ConsumeIntegralInRange<int64_t>(0, std::min(kMaxSize, modelSize + 64));
        const int64_t position = model.Position();
        split.SetSize(newSize);
        model.SetSize(newSize);
        // A file keeps its position past a new end; the model clamps it. Both go to the end.
        if (position > newSize) split.Seek(newSize, TSeekOrigin::soBeginning);
        break;
      }
      case 4: VAZ_FUZZ_CHECK(split.GetSize() == modelSize); break;
      default: VAZ_FUZZ_CHECK(split.Position() == model.Position()); break;
    }
    VAZ_FUZZ_CHECK(split.Position() == model.Position());
  }

  // The row as a reader joins it.
  std::vector<uint8_t> joined;
  size_t last = 0;
  for (size_t i = 0; i < volumes.Volumes.size(); ++i)
    if (volumes.Volumes[i]->GetSize() > 0) last = i;
  for (size_t i = 0; i < volumes.Volumes.size(); ++i) {
    TMemoryStream& v = *volumes.Volumes[i];
    const int64_t limit = volumes.Limit(static_cast<int32_t>(i));
    VAZ_FUZZ_CHECK(limit == 0 || v.GetSize() <= limit);
    if (i < last) VAZ_FUZZ_CHECK(limit != 0 && v.GetSize() == limit);
    joined.insert(joined.end(), v.Memory(), v.Memory() + v.GetSize());
  }
  VAZ_FUZZ_CHECK(static_cast<int64_t>(joined.size()) == model.GetSize());
  VAZ_FUZZ_CHECK(std::equal(joined.begin(), joined.end(), model.Memory()));
  return 0;
}
