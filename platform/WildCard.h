#pragma once
// File-name masks: '*' matches any run of characters (empty included), '?' exactly one
// character (UTF-8 character, not byte); letter case is ignored; the whole name must match.
#include <string>
#include <string_view>
#include <vector>

namespace vaz {

bool MatchesMask(std::string_view name, std::string_view mask);

// "a;b" -> {"a","b"}; ";a" -> {"","a"}; "a;" -> {"a"}; "" -> {}.
std::vector<std::string> SplitMaskList(std::string_view list, char separator = ';');

}  // namespace vaz
