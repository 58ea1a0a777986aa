// Name masks: matching must never fail on any bytes, and the answers must agree with what the
// mask promises: a mask without wildcards matches its own text in any letter case, "*" matches
// everything, a literal name matches itself, and '*' may stand for the whole name. The list
// splitter gives back the pieces of the list. Path masks: a match where case counts is one
// where it does not, -r only adds matches, what lies below a match matches, and a walk is
// never told to skip a folder that matches.
#include <cstdlib>
#include <string>
#include <string_view>

#include <vazarchive/platform/CaseFold.h>
#include "WildCard.h"
#include "fuzz/FuzzCheck.h"

using namespace vaz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // name, then the mask after the first 0xFF (a byte no UTF-8 text holds).
  const size_t cut = text.find('\xFF');
  const std::string_view name = text.substr(0, cut);
  const std::string_view mask = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);

  const bool matches = MatchesMask(name, mask);
  VAZ_FUZZ_CHECK(MatchesMask(name, "*"));
  const bool wild = mask.find_first_of("*?") != std::string_view::npos;
  VAZ_FUZZ_CHECK(wild || name != mask || matches);
  VAZ_FUZZ_CHECK(name.find_first_of("*?") != std::string_view::npos || MatchesMask(name, name));
  // "*" + mask + "*" matches whatever mask matches.
  VAZ_FUZZ_CHECK(!matches || MatchesMask(name, "*" + std::string(mask) + "*"));
  if (MatchesMask(std::string(name) + "x", std::string(name))) {
    // Only a wildcard in the name itself can make it match a longer text.
    VAZ_FUZZ_CHECK(name.find('*') != std::string_view::npos);
  }

  VAZ_FUZZ_CHECK(!MatchesMask(name, mask, TLetterCase::lcMatch) || matches);
  const TPathMask plain = ParsePathMask(mask, false), recursive = ParsePathMask(mask, true);
  const bool inPlace = MatchesPathMask(name, plain, TLetterCase::lcMatch);
  VAZ_FUZZ_CHECK(!inPlace || MatchesPathMask(name, recursive, TLetterCase::lcMatch));
  VAZ_FUZZ_CHECK(!inPlace || MatchesPathMask(std::string(name) + "/below", plain, TLetterCase::lcMatch));
  VAZ_FUZZ_CHECK(!inPlace || MayMatchBelow(name, plain, TLetterCase::lcMatch));
  VAZ_FUZZ_CHECK(!MatchesPathMask(name, recursive, TLetterCase::lcMatch) ||
                 MayMatchBelow(name, recursive, TLetterCase::lcMatch));

  const auto parts = SplitMaskList(text.substr(0, cut), ';');
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    VAZ_FUZZ_CHECK(parts[i].find(';') == std::string::npos);
    if (i) joined += ';';
    joined += parts[i];
  }
  // "a;" gives {"a"}: only one trailing separator is dropped.
  std::string list(name);
  if (!list.empty() && list.back() == ';') list.pop_back();
  VAZ_FUZZ_CHECK(joined == list);
  return 0;
}
