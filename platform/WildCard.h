#pragma once
// File-name masks: '*' matches any run of characters (empty included), '?' exactly one
// character (UTF-8 character, not byte); the whole name must match. Letter case is ignored
// unless asked otherwise (Linux names differ by case, format masks do not).
#include <string>
#include <string_view>
#include <vector>

namespace vaz {

enum class TLetterCase { lcIgnore, lcMatch };

[[nodiscard]] bool MatchesMask(std::string_view name, std::string_view mask, TLetterCase letterCase = TLetterCase::lcIgnore);
[[nodiscard]] bool HasWildCards(std::string_view text);

// "a;b" -> {"a","b"}; ";a" -> {"","a"}; "a;" -> {"a"}; "" -> {}.
std::vector<std::string> SplitMaskList(std::string_view list, char separator = ';');

// A mask over '/'-separated paths, one mask per component, so that '*' never crosses a '/'.
// The path's first components must match the mask's leading ones; the last one matches the
// component at the same depth or, when Recursive, at any depth below it. A path below a
// matching one matches too: a folder's name takes what it holds. No components: every path.
struct TPathMask {
  std::vector<std::string> Components;
  bool Recursive = false;
};

// Empty and "." components are dropped: "./a//b/" is "a/b".
TPathMask ParsePathMask(std::string_view text, bool recursive);
[[nodiscard]] bool MatchesPathMask(std::string_view path, const TPathMask& mask, TLetterCase letterCase);
// Whether a path below the folder may match, so that a walk can leave the others unvisited.
[[nodiscard]] bool MayMatchBelow(std::string_view folder, const TPathMask& mask, TLetterCase letterCase);

}  // namespace vaz
