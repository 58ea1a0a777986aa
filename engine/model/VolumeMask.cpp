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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads at most kMaxDigits digits at pos; false when there are more.
bool SkipNumber(std::string_view text, size_t& pos) {
  const size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos - start <= kMaxDigits;
}

}  // namespace

std::optional<TVazVolumeMask> TVazVolumeMask::Parse(std::string_view mask) {
  TVazVolumeMask out;
  out.FText = mask;
  if (mask.empty()) return out;
  bool haveConversion = false;
  std::string* literal = &out.FPrefix;
  for (size_t pos = 0; pos < mask.size();) {
    const char c = mask[pos];
    if (c != '%') {
      *literal += c;
      ++pos;
      continue;
    }
    if (pos + 1 < mask.size() && mask[pos + 1] == '%') {
      *literal += '%';
      pos += 2;
      continue;
    }
    if (haveConversion) return std::nullopt;
    const size_t start = pos++;
    bool alternateForm = false;
    for (; pos < mask.size() && kFlags.find(mask[pos]) != std::string_view::npos; ++pos)
      alternateForm = alternateForm || mask[pos] == '#';
    if (!SkipNumber(mask, pos)) return std::nullopt;
    if (pos < mask.size() && mask[pos] == '.') {
      ++pos;
      if (!SkipNumber(mask, pos)) return std::nullopt;
    }
    if (pos >= mask.size() || kConversions.find(mask[pos]) == std::string_view::npos) return std::nullopt;
    // C leaves '#' undefined for the decimal conversions.
    if (alternateForm && kAlternateConversions.find(mask[pos]) == std::string_view::npos) return std::nullopt;
    out.FUnsigned = mask[pos] != 'd' && mask[pos] != 'i';
    out.FConversion = mask.substr(start, pos + 1 - start);
    pos++;
    haveConversion = true;
    literal = &out.FSuffix;
  }
  if (!haveConversion) return std::nullopt;
  return out;
}

TVazVolumeMask TVazVolumeMask::ParseOrRaise(std::string_view mask) {
  std::optional<TVazVolumeMask> parsed = Parse(mask);
  if (!parsed) throw EVazCompressionError("Invalid volume file name mask \"" + std::string(mask) + "\"");
  return *parsed;
}

std::string TVazVolumeMask::Format(int32_t number) const {
  if (FText.empty()) return std::string();
  // Width and precision are at most 99, so the number never needs more room than this.
  char buffer[128];
  int length;
  // The format is the one conversion validated by Parse, never user text as a whole.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (FUnsigned)
    length = std::snprintf(buffer, sizeof buffer, FConversion.c_str(), static_cast<unsigned>(number));
  else
    length = std::snprintf(buffer, sizeof buffer, FConversion.c_str(), number);
#pragma GCC diagnostic pop
  std::string out = FPrefix;
  if (length > 0) out.append(buffer, static_cast<size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
  out += FSuffix;
  return out;
}

}  // namespace vaz
