#include <vazarchive/formats/LevelCoupling.h>

namespace vaz {

namespace {

constexpr uint32_t KiB = 1024;
constexpr uint32_t MiB = 1024 * KiB;

// Deflate and Deflate64 spend more passes only at the top levels.
constexpr TVazLevelStep DeflatePasses[] = {{9, 10}, {7, 3}, {0, 1}};
constexpr TVazLevelStep BZip2Passes[] = {{9, 7}, {7, 2}, {0, 1}};
// BZip2's block size, which the dictionary setting stands for.
constexpr TVazLevelStep BZip2Dictionary[] = {{5, 900000}, {3, 500000}, {0, 100000}};
constexpr TVazLevelStep LzmaDictionary[] = {{9, 64 * MiB}, {7, 32 * MiB}, {5, 16 * MiB}, {3, 1 * MiB}, {0, 64 * KiB}};
// 1 is the thorough match finder, 0 the fast one.
constexpr TVazLevelStep FastBelowFive[] = {{5, 1}, {0, 0}};

uint32_t ScaleValue(TVazLevelScale scale, uint32_t level) {
  for (const TVazLevelStep& step : scale)
    if (level >= step.FromLevel) return step.Value;
  return scale.back().Value;
}

void Apply(TVazLevelScale scale, uint32_t level, uint32_t* target) {
  if (!scale.empty() && target) *target = ScaleValue(scale, level);
}

}  // namespace

void ApplyLevelCoupling(const TVazLevelCoupling& coupling, uint32_t level, const TVazLevelTargets& targets) {
  Apply(coupling.Passes, level, targets.Passes);
  Apply(coupling.Dictionary, level, targets.Dictionary);
  Apply(coupling.Algorithm, level, targets.Algorithm);
}

TVazLevelCoupling ZipLevelCoupling(TVazCompressionMethod method) {
  switch (method) {
    case cmDeflate:
    case cmDeflate64:
      return {DeflatePasses, {}, FastBelowFive};
    case cmBZip2:
      return {BZip2Passes, BZip2Dictionary, {}};
    case cmLZMA:
      return {{}, LzmaDictionary, FastBelowFive};
    case cmCopy:
    case cmLZMA2:
    case cmPPMd:
      break;
  }
  return {};
}

TVazLevelCoupling BZip2LevelCoupling() { return {BZip2Passes, BZip2Dictionary, {}}; }
TVazLevelCoupling SevenZipLevelCoupling() { return {{}, LzmaDictionary, {}}; }
TVazLevelCoupling GZipLevelCoupling() { return {DeflatePasses, {}, FastBelowFive}; }

}  // namespace vaz
