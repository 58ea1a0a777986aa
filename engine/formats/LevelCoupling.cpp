/*
 * Holds the tables that turn a compression level into passes, dictionary size and algorithm, and
 * applies them to a caller's settings. Each format picks its tables; an empty one means that the
 * level does not touch that setting.
 */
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

// Steps must run from the highest FromLevel down, as the first one reached wins: level 8 in
// DeflatePasses misses 9, meets 7 and gives 3. The fallback covers a table that does not end at
// level 0.
uint32_t ScaleValue(TVazLevelScale Scale, uint32_t Level) {
  for (const TVazLevelStep& step : Scale)
    if (Level >= step.FromLevel) return step.Value;
  return Scale.back().Value;
}

// An empty scale or a null target leaves the setting as it was.
void Apply(TVazLevelScale Scale, uint32_t Level, uint32_t* Target) {
  if (!Scale.empty() && Target) *Target = ScaleValue(Scale, Level);
}

}  // namespace

void ApplyLevelCoupling(const TVazLevelCoupling& Coupling, uint32_t Level, const TVazLevelTargets& Targets) {
  Apply(Coupling.Passes, Level, Targets.Passes);
  Apply(Coupling.Dictionary, Level, Targets.Dictionary);
  Apply(Coupling.Algorithm, Level, Targets.Algorithm);
}

TVazLevelCoupling ZipLevelCoupling(TVazCompressionMethod Method) {
  switch (Method) {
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
  // For these methods all three scales are empty, so applying the coupling changes nothing.
  return {};
}

TVazLevelCoupling BZip2LevelCoupling() { return {BZip2Passes, BZip2Dictionary, {}}; }
TVazLevelCoupling SevenZipLevelCoupling() { return {{}, LzmaDictionary, {}}; }
TVazLevelCoupling GZipLevelCoupling() { return {DeflatePasses, {}, FastBelowFive}; }

}  // namespace vaz
