// The name rules Windows adds to the extraction checks. They are text rules only, so they are
// the same on every system and tested everywhere; ExtractionNameRefusal applies them on Windows.
#include <vazarchive/model/ExtractionState.h>

#include <array>
#include <string>
#include <vector>

#include "PathNames.h"

namespace vaz {

namespace {

bool IsSeparator(char C) { return C == '/' || C == '\\'; }

char Upper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }

// CON, NUL, COM1 ... as Windows matches them: letter case ignored, whatever follows the first
// '.' ignored ("nul.txt" is the device too), spaces before it ignored.
bool IsDeviceName(std::string_view Part) {
  std::string base(Part.substr(0, Part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = Upper(c);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view name : kPlain)
    if (base == name) return true;
  if (base.size() >= 4 && (base.starts_with("COM") || base.starts_with("LPT"))) {
    const std::string_view digit = std::string_view(base).substr(3);
    // 1-9, and the superscripts 1, 2, 3 (U+00B9, U+00B2, U+00B3), which Windows takes too.
    if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
    if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;
  }
  return false;
}

}  // namespace

TVazExtractionRefusal WindowsNameRefusal(std::string_view Name) {
  if (Name.empty()) return erNone;
  // "\\host\share", "\\?\C:\", "\\.\device", "/x", "\x": all start at a root.
  if (IsSeparator(Name.front())) return erLeadsOutside;
  // "C:\x", and "C:x", which is relative to drive C's own current folder.
  if (Name.size() >= 2 && Name[1] == ':' && ((Name[0] >= 'A' && Name[0] <= 'Z') || (Name[0] >= 'a' && Name[0] <= 'z')))
    return erLeadsOutside;

  // The components as Windows sees them: both separators, trailing dots and spaces stripped.
  std::string unified(Name);
  for (char& c : unified)
    if (c == '\\') c = '/';
  std::string stripped;
  bool reserved = false;
  size_t start = 0;
  while (start <= unified.size()) {
    size_t end = unified.find('/', start);
    if (end == std::string::npos) end = unified.size();
    std::string_view part = std::string_view(unified).substr(start, end - start);
    if (part != "." && part != ".." && !part.empty() && (part.back() == '.' || part.back() == ' ')) reserved = true;
    if (IsDeviceName(part)) reserved = true;
    std::string_view kept = part;
    while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ') && kept != "." && kept != "..")
      kept.remove_suffix(1);
    if (!stripped.empty() || start > 0) stripped += '/';
    stripped += kept.empty() && !part.empty() ? std::string_view(".") : kept;
    start = end + 1;
  }
  const std::string canonical = CanonicalPath(stripped);
  if (canonical == ".." || canonical.starts_with("../")) return erLeadsOutside;

  if (reserved) return erWindowsName;
  for (const char c : Name)
    if (c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' || c == '\\')
      return erWindowsName;
  return erNone;
}

}  // namespace vaz
