#include <vazarchive/platform/CaseFold.h>

#include "Utf.h"

#include "CaseMapping.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vaz {

namespace {

// A step through UTF-8 text yields a code point, or a byte that starts no valid sequence.
// Such bytes stay as they are (Linux names may hold any bytes), so that two different
// invalid names never fold to the same text.
struct TUnit {
  char32_t Value;  // code point, or kRawByte + byte
  size_t Length;   // bytes taken from the text
};

constexpr char32_t kRawByte = 0x110000;

TUnit NextUnit(std::string_view text, size_t pos) {
  size_t next = pos;
  const char32_t c = DecodeUtf8(text, next);
  if (c == kReplacementChar && text.substr(pos, 3) != "\xEF\xBF\xBD")
    return {kRawByte + static_cast<unsigned char>(text[pos]), 1};
  return {c, next - pos};
}

char32_t FoldUnit(char32_t unit) {
  if (unit >= kRawByte) return unit;
  return FoldCodePoint(unit);
}

void AppendUnit(std::string& out, char32_t unit) {
  if (unit >= kRawByte)
    out += static_cast<char>(unit - kRawByte);
  else
    AppendUtf8(out, unit);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

template <typename Map>
std::string MapUnits(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const TUnit unit = NextUnit(text, pos);
    AppendUnit(out, map(unit.Value));
    pos += unit.Length;
  }
  return out;
}

template <typename Map>
std::u32string UnitsOf(std::string_view text, Map map) {
  std::u32string units;
  units.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const TUnit unit = NextUnit(text, pos);
    units += map(unit.Value);
    pos += unit.Length;
  }
  return units;
}

}  // namespace

bool IsAsciiText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u32string FoldedCharacters(std::string_view utf8) { return UnitsOf(utf8, FoldUnit); }

std::u32string TextCharacters(std::string_view utf8) {
  return UnitsOf(utf8, [](char32_t unit) { return unit; });
}


std::string FoldCase(std::string_view utf8) {
  if (IsAsciiText(utf8)) {
    std::string out(utf8);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }
  return MapUnits(utf8, FoldUnit);
}

int CompareText(std::string_view a, std::string_view b) {
  // Character by character without building folded copies: this runs for every comparison
  // in a large name index.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    char32_t fa, fb;
    if (ca < 0x80 && cb < 0x80) {
      fa = static_cast<unsigned char>(AsciiLower(static_cast<char>(ca)));
      fb = static_cast<unsigned char>(AsciiLower(static_cast<char>(cb)));
      ++i, ++j;
    } else {
      const TUnit ua = NextUnit(a, i);
      const TUnit ub = NextUnit(b, j);
      fa = FoldUnit(ua.Value);
      fb = FoldUnit(ub.Value);
      i += ua.Length, j += ub.Length;
    }
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (i == a.size() && j == b.size()) return 0;
  return i == a.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  return CompareText(a, b) == 0;
}

std::string UpperCase(std::string_view utf8) {
  if (IsAsciiText(utf8)) {
    std::string out(utf8);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
  }
  return MapUnits(utf8, [](char32_t unit) {
    if (unit >= kRawByte) return unit;
    return UpperCodePoint(unit);
  });
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  const std::string folded = FoldCase(text);
  const std::string foldedPrefix = FoldCase(prefix);
  return folded.compare(0, foldedPrefix.size(), foldedPrefix) == 0;
}

std::string ReplaceFirstText(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  const std::u32string pattern = FoldedCharacters(from);
  // Simple folding maps one character to one, so a match is a run of characters of text.
  std::vector<size_t> starts;
  std::u32string units;
  for (size_t pos = 0; pos < text.size();) {
    const TUnit unit = NextUnit(text, pos);
    starts.push_back(pos);
    units += FoldUnit(unit.Value);
    pos += unit.Length;
  }
  starts.push_back(text.size());
  if (units.size() < pattern.size()) return std::string(text);
  for (size_t i = 0; i + pattern.size() <= units.size(); ++i) {
    if (std::equal(pattern.begin(), pattern.end(), units.begin() + static_cast<ptrdiff_t>(i))) {
      std::string out(text.substr(0, starts[i]));
      out += to;
      out += text.substr(starts[i + pattern.size()]);
      return out;
    }
  }
  return std::string(text);
}

}  // namespace vaz
