#pragma once
// What the library found wrong with an archive as a whole (a cut end, a broken header, data
// after the end), as it says after opening, listing, testing or extracting, in the words of the
// 7z command.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Interfaces.h"

namespace vaz {

struct TVazArchiveDamage {
  std::vector<std::string> Errors;
  std::vector<std::string> Warnings;
};

// The texts of the library's archive error and warning flags, in bit order.
std::vector<std::string> ArchiveFlagTexts(uint32_t Flags);

// Reads the opened Handler's error and warning flags and texts. StreamSize, when not negative,
// is the size of what it was opened on: an archive that claims to reach past it was cut, one
// that ends before it is followed by other data (zeros excepted, which tools pad archives
// with; TailIsZero tells, and is asked only when there is a tail).
TVazArchiveDamage ReadArchiveDamage(IInArchive* Handler, int64_t StreamSize,
                                    const std::function<bool(int64_t From)>& TailIsZero = {});

}  // namespace vaz
