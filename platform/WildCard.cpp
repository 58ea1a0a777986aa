#include "WildCard.h"

#include <vazarchive/platform/CaseFold.h>

#include <cstdint>

namespace vaz {

namespace {

// Greedy matching that remembers only the last '*': on a mismatch the last star takes one
// more character. Each star restarts at most once per name position, so the work is
// bounded by name length times mask length instead of growing exponentially.
template <typename Seq>
bool MatchSequences(const Seq& name, const Seq& mask) {
  size_t n = 0, m = 0;
  size_t starMask = SIZE_MAX, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (starMask != SIZE_MAX) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (IsAsciiText(name) && IsAsciiText(mask)) return MatchSequences(FoldCase(name), FoldCase(mask));
  // Per character, so that '?' takes a whole character.
  return MatchSequences(FoldedCharacters(name), FoldedCharacters(mask));
}

std::vector<std::string> SplitMaskList(std::string_view list, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < list.size()) {
    const size_t end = list.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(list.substr(start));
      break;
    }
    pieces.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace vaz
