#pragma once
// Setting a compression level also picks the number of passes, the dictionary size and the
// algorithm that suit it. Each rule is a scale of level steps; a coupling names the scale for
// each of the three derived settings, or none when the level leaves that setting alone.
#include <cstdint>
#include <span>

#include <vazarchive/Export.h>
#include <vazarchive/formats/OptionInterfaces.h>

namespace vaz {

// A scale is read from the top: the first step whose FromLevel the level reaches gives the value.
struct VAZ_API TVazLevelStep {
  uint32_t FromLevel;
  uint32_t Value;
};
using TVazLevelScale = std::span<const TVazLevelStep>;

struct VAZ_API TVazLevelCoupling {
  TVazLevelScale Passes;
  TVazLevelScale Dictionary;
  TVazLevelScale Algorithm;
};

inline constexpr uint32_t MaxCompressionLevel = 9;
inline constexpr uint32_t MinCompressionLevel = 0;

// The three settings a level may derive; a null pointer marks a setting the format lacks.
struct VAZ_API TVazLevelTargets {
  uint32_t* Passes = nullptr;
  uint32_t* Dictionary = nullptr;
  uint32_t* Algorithm = nullptr;
};

VAZ_API void ApplyLevelCoupling(const TVazLevelCoupling& Coupling, uint32_t Level, const TVazLevelTargets& Targets);

// Zip follows the method set at the time of the call.
VAZ_API TVazLevelCoupling ZipLevelCoupling(TVazCompressionMethod Method);
VAZ_API TVazLevelCoupling BZip2LevelCoupling();
VAZ_API TVazLevelCoupling SevenZipLevelCoupling();
VAZ_API TVazLevelCoupling GZipLevelCoupling();

}  // namespace vaz
