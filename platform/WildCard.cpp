#include "WildCard.h"

#include <vazarchive/platform/CaseFold.h>

#include <algorithm>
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

std::vector<std::string_view> PathComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// The leading components of the path, as far as both reach, match the mask's leading ones
// (all but its last).
bool LeadMatches(const std::vector<std::string_view>& parts, const TPathMask& mask, TLetterCase letterCase) {
  const size_t lead = std::min(parts.size(), mask.Components.size() - 1);
  for (size_t i = 0; i < lead; ++i)
    if (!MatchesMask(parts[i], mask.Components[i], letterCase)) return false;
  return true;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask, TLetterCase letterCase) {
  if (letterCase == TLetterCase::lcMatch) {
    if (IsAsciiText(name) && IsAsciiText(mask)) return MatchSequences(name, mask);
    return MatchSequences(TextCharacters(name), TextCharacters(mask));
  }
  if (IsAsciiText(name) && IsAsciiText(mask)) return MatchSequences(FoldCase(name), FoldCase(mask));
  // Per character, so that '?' takes a whole character.
  return MatchSequences(FoldedCharacters(name), FoldedCharacters(mask));
}

bool HasWildCards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

TPathMask ParsePathMask(std::string_view text, bool recursive) {
  TPathMask mask;
  for (std::string_view part : PathComponents(text)) mask.Components.emplace_back(part);
  mask.Recursive = recursive;
  return mask;
}

bool MatchesPathMask(std::string_view path, const TPathMask& mask, TLetterCase letterCase) {
  if (mask.Components.empty()) return true;
  const std::vector<std::string_view> parts = PathComponents(path);
  const size_t last = mask.Components.size() - 1;
  if (parts.size() <= last || !LeadMatches(parts, mask, letterCase)) return false;
  const size_t deepest = mask.Recursive ? parts.size() - 1 : last;
  for (size_t depth = last; depth <= deepest; ++depth)
    if (MatchesMask(parts[depth], mask.Components[last], letterCase)) return true;
  return false;
}

bool MayMatchBelow(std::string_view folder, const TPathMask& mask, TLetterCase letterCase) {
  if (mask.Components.empty()) return true;
  const std::vector<std::string_view> parts = PathComponents(folder);
  if (!LeadMatches(parts, mask, letterCase)) return false;
  return mask.Recursive || parts.size() < mask.Components.size() || MatchesPathMask(folder, mask, letterCase);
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
