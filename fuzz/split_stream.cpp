// The split stream against one flat memory stream as the model, as the engine uses it: a
// writer makes the volumes as it goes (writes, seeks, size changes, as the library moves over
// an archive it writes), then a reader opens the row it left (reads and seeks). Volume limits
// come from the input. Bytes, positions and sizes must be those of the flat stream, and the
// volumes joined in order must be its bytes, each volume but the last filled to its limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "SplitStream.h"
#include "fuzz/FuzzCheck.h"

using namespace vaz;

namespace {

constexpr int64_t kMaxSize = 4096;
// SetSize below the last volume that holds bytes leaves the later volumes as they were, as the
// stream's own tests pin it (see fuzz/README.md). True fuzzes shrinking across volumes.
constexpr bool kShrinkAcrossVolumes = false;

// The writer's volumes are made on first request; the reader finds only those.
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
  // Where the last volume that holds bytes starts in the row.
  int64_t LastVolumeStart() const {
    int64_t start = 0, total = 0;
    for (const auto& v : Volumes) {
      if (v->GetSize() > 0) start = total;
      total += v->GetSize();
    }
    return start;
  }
  std::unique_ptr<TVazDynamicSplitStream> Stream(bool forcePosition) {
    auto split = std::make_unique<TVazDynamicSplitStream>(forcePosition);
    split->SetOnVolume([this](int32_t i) { return Volume(i); });
    split->SetOnVolumeMaxSize([this](int32_t i) { return Limit(i); });
    return split;
  }
};

// VAZ_FUZZ_TRACE=1 prints the steps, for reading a reproducer.
template <class... A>
void Trace(const char* format, A... args) {
  static const bool on = std::getenv("VAZ_FUZZ_TRACE") != nullptr;
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"
  if (on) std::fprintf(stderr, format, args...);
#pragma clang diagnostic pop
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  TMemoryVolumes volumes;
  const bool forcePosition = input.ConsumeBool();
  const size_t limitCount = input.ConsumeIntegralInRange<size_t>(1, 8);
  for (size_t i = 0; i < limitCount; ++i) volumes.Limits.push_back(input.ConsumeIntegralInRange<uint8_t>(0, 24));
  std::unique_ptr<TVazDynamicSplitStream> split = volumes.Stream(forcePosition);
  TMemoryStream model;
  Trace("force position %d, limits", forcePosition);
  for (const uint8_t limit : volumes.Limits) Trace(" %d", limit);
  Trace("\n");

  for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
    const int64_t modelSize = model.GetSize();
    int op = input.ConsumeIntegralInRange<int>(0, 5);
    // The reader neither writes nor changes the size: those steps read and seek instead.
    if (volumes.Reading && op == 0) op = 6;
    if (volumes.Reading && op == 3) op = 2;
    switch (op) {
      case 0: {
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
        const auto count = static_cast<int32_t>(bytes.size());
        if (model.Position() + count > kMaxSize) break;
        Trace("write %d at %lld\n", count, static_cast<long long>(model.Position()));
        VAZ_FUZZ_CHECK(split->Write(bytes.data(), count) == model.Write(bytes.data(), count));
        break;
      }
      case 1:
        if (!volumes.Reading) {
          // The writer is done: a reader opens the row from its start.
          Trace("reopen for reading\n");
          volumes.Reading = true;
          split = volumes.Stream(forcePosition);
          model.SetPosition(0);
        }
        break;
      case 2: {
        // Inside the stream only: past its end a row of volumes has no bytes to stand for the gap.
        const auto origin = static_cast<TSeekOrigin>(input.ConsumeIntegralInRange<int>(0, 2));
        const int64_t base =
            origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? model.Position() : modelSize;
        const int64_t offset = input.ConsumeIntegralInRange<int64_t>(-base, modelSize - base);
        Trace("seek %lld from %d\n", static_cast<long long>(offset), static_cast<int>(origin));
        VAZ_FUZZ_CHECK(split->Seek(offset, origin) == model.Seek(offset, origin));
        break;
      }
      case 3: {
        // Shrinking drops whole volumes only once the stream empties them; until then the new
        // end stays inside the last volume that holds bytes (and leaves it one at least).
        const int64_t start = volumes.LastVolumeStart();
        const int64_t lowest = kShrinkAcrossVolumes || start == 0 ? 0 : start + 1;
        const int64_t newSize = input.ConsumeIntegralInRange<int64_t>(lowest, std::min(kMaxSize, modelSize + 64));
        // A file keeps its position past a new end, the model clamps it: the writer moves to
        // the new end first, as the row cannot say where a position past its end lies.
        if (model.Position() > newSize) {
          split->Seek(newSize, TSeekOrigin::soBeginning);
          model.Seek(newSize, TSeekOrigin::soBeginning);
        }
        Trace("set size %lld\n", static_cast<long long>(newSize));
        split->SetSize(newSize);
        model.SetSize(newSize);
        break;
      }
      case 4:
        Trace("size\n");
        VAZ_FUZZ_CHECK(split->GetSize() == modelSize);
        break;
      case 5:
        Trace("position\n");
        VAZ_FUZZ_CHECK(split->Position() == model.Position());
        break;
      default: {
        const auto count = input.ConsumeIntegralInRange<int32_t>(0, 64);
        Trace("read %d at %lld\n", count, static_cast<long long>(model.Position()));
        std::vector<uint8_t> got(static_cast<size_t>(count)), want(static_cast<size_t>(count));
        const int32_t n = split->Read(got.data(), count);
        VAZ_FUZZ_CHECK(n == model.Read(want.data(), count));
        VAZ_FUZZ_CHECK(std::equal(got.begin(), got.begin() + n, want.begin()));
        break;
      }
    }
    VAZ_FUZZ_CHECK(split->Position() == model.Position());
  }

  // The row as a reader joins the files.
  std::vector<uint8_t> joined;
  size_t last = 0;
  for (size_t i = 0; i < volumes.Volumes.size(); ++i)
    if (volumes.Volumes[i]->GetSize() > 0) last = i;
  for (size_t i = 0; i < volumes.Volumes.size(); ++i) {
    TMemoryStream& v = *volumes.Volumes[i];
    Trace("volume %d: %lld bytes\n", static_cast<int>(i), static_cast<long long>(v.GetSize()));
    const int64_t limit = volumes.Limit(static_cast<int32_t>(i));
    VAZ_FUZZ_CHECK(limit == 0 || v.GetSize() <= limit);
    if (i < last) VAZ_FUZZ_CHECK(limit != 0 && v.GetSize() == limit);
    joined.insert(joined.end(), v.Memory(), v.Memory() + v.GetSize());
  }
  VAZ_FUZZ_CHECK(static_cast<int64_t>(joined.size()) == model.GetSize());
  VAZ_FUZZ_CHECK(std::equal(joined.begin(), joined.end(), model.Memory()));
  return 0;
}
