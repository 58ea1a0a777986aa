/*
 * Splits a printf-like mask into a literal prefix, one integer conversion and a literal suffix,
 * then formats volume numbers with it. "vol%03d.zip" becomes "vol", "%03d" and ".zip", so 7 gives
 * "vol007.zip". Parse checks the conversion strictly because Format hands it to snprintf.
 */
#include <vazarchive/model/VolumeMask.h>

#include <cstdio>
#include <string_view>

#include <vazarchive/model/Errors.h>

namespace vaz {

namespace {

constexpr std::string_view kFlags = "-+ 0#";
constexpr std::string_view kConversions = "diuoxX";
constexpr std::string_view kAlternateConversions = "oxX";
constexpr size_t kMaxDigits = 2;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Reads at most kMaxDigits digits at Pos; false when there are more.
bool SkipNumber(std::string_view Text, size_t& Pos) {
  const size_t start = Pos;
  while (Pos < Text.size() && IsDigit(Text[Pos])) ++Pos;
  // No digits at all is fine too, so "%d" and "%.d" both pass.
  return Pos - start <= kMaxDigits;
}

}  // namespace

std::optional<TVazVolumeMask> TVazVolumeMask::Parse(std::string_view Mask) {
  TVazVolumeMask out;
  out.FText = Mask;
  // An empty mask is valid and formats to an empty name; any other mask needs a conversion.
  if (Mask.empty()) return out;
  bool haveConversion = false;
  std::string* literal = &out.FPrefix;
  for (size_t pos = 0; pos < Mask.size();) {
    const char c = Mask[pos];
    if (c != '%') {
      *literal += c;
      ++pos;
      continue;
    }
    // "%%" stands for a literal percent sign and does not count as the conversion.
    if (pos + 1 < Mask.size() && Mask[pos + 1] == '%') {
      *literal += '%';
      pos += 2;
      continue;
    }
    // Format passes a single argument, so a second conversion would read one that is not there.
    if (haveConversion) return std::nullopt;
    const size_t start = pos++;
    bool alternateForm = false;
    for (; pos < Mask.size() && kFlags.find(Mask[pos]) != std::string_view::npos; ++pos)
      alternateForm = alternateForm || Mask[pos] == '#';
    if (!SkipNumber(Mask, pos)) return std::nullopt;
    if (pos < Mask.size() && Mask[pos] == '.') {
      ++pos;
      if (!SkipNumber(Mask, pos)) return std::nullopt;
    }
    if (pos >= Mask.size() || kConversions.find(Mask[pos]) == std::string_view::npos) return std::nullopt;
    // C leaves '#' undefined for the decimal conversions.
    if (alternateForm && kAlternateConversions.find(Mask[pos]) == std::string_view::npos) return std::nullopt;
    // Decides the argument type in Format, which must match the conversion; -1 under "%x"
    // therefore prints as ffffffff.
    out.FUnsigned = Mask[pos] != 'd' && Mask[pos] != 'i';
    out.FConversion = Mask.substr(start, pos + 1 - start);
    pos++;
    haveConversion = true;
    // Literal text from here on belongs after the number.
    literal = &out.FSuffix;
  }
  if (!haveConversion) return std::nullopt;
  return out;
}

TVazVolumeMask TVazVolumeMask::ParseOrRaise(std::string_view Mask) {
  std::optional<TVazVolumeMask> parsed = Parse(Mask);
  if (!parsed) throw EVazCompressionError("Invalid volume file name mask \"" + std::string(Mask) + "\"");
  return *parsed;
}

std::string TVazVolumeMask::Format(int32_t Number) const {
  if (FText.empty()) return std::string();
  // Width and precision are at most 99, so the number never needs more room than this.
  char buffer[128];
  int length;
  // The format is the one conversion validated by Parse, never user text as a whole.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (FUnsigned)
    length = std::snprintf(buffer, sizeof buffer, FConversion.c_str(), static_cast<unsigned>(Number));
  else
    length = std::snprintf(buffer, sizeof buffer, FConversion.c_str(), Number);
#pragma GCC diagnostic pop
  std::string out = FPrefix;
  // snprintf returns the length it wanted, not what it wrote, hence the cap; a negative result
  // adds nothing.
  if (length > 0) out.append(buffer, static_cast<size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
  out += FSuffix;
  return out;
}

}  // namespace vaz
