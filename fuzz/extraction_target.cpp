// The file an item is extracted to is worked out from the name stored in the archive, which
// is the archive maker's text. Whatever the name, the target is refused (empty) exactly when
// the name check refuses it, for the reason the name shows, or lies inside the destination:
// canonical, below the destination folder, never with a ".." component, and a file's target
// is never the folder itself. Names shown in messages carry no control character.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <string>

#include <vazarchive/model/ExtractionState.h>
#include "FileUtils.h"
#include "PathNames.h"
#include "Utf.h"
#include "fuzz/FuzzCheck.h"

using namespace vaz;

namespace {

bool HasDotDotComponent(const std::string& path) {
  return path == ".." || path.starts_with("../") || path.find("/../") != std::string::npos || path.ends_with("/..");
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Decoded and encoded again: only valid UTF-8 comes back the same.
bool IsUtf8(std::string_view text) {
  std::string again;
  for (size_t pos = 0; pos < text.size();) AppendUtf8(again, DecodeUtf8(text, pos));
  return again == text;
}

bool HasC1Control(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = DecodeUtf8(text, pos);
    if (c >= 0x80 && c <= 0x9F) return true;
  }
  return false;
}

void CheckRefusalReason(const std::string& name, bool directory, TVazExtractionRefusal refusal) {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); });
  const std::string canonical = CanonicalPath(name);
  const bool outside = name.starts_with('/') || HasDotDotComponent(canonical);
  const std::string last = ExtractFileName(name);
  const bool noFileName = !directory && (last.empty() || last == "." || last == "..");
  bool tooLong = false;
  for (size_t start = 0; start <= name.size();) {
    const size_t end = std::min(name.find('/', start), name.size());
    tooLong = tooLong || end - start > NAME_MAX;
    start = end + 1;
  }
  if (refusal == erNone) VAZ_FUZZ_CHECK(!control && !outside && !noFileName && !tooLong);
  if (refusal == erNameTooLong) VAZ_FUZZ_CHECK(tooLong);
  if (refusal == erControlCharacter) VAZ_FUZZ_CHECK(control);
  if (refusal == erLeadsOutside) VAZ_FUZZ_CHECK(outside);
  if (refusal == erNoFileName) VAZ_FUZZ_CHECK(noFileName);
  VAZ_FUZZ_CHECK(ExtractionRefusalText(refusal, name).empty() == (refusal == erNone));
}

// A name Windows' rules accept has no root, drive, stream or separator but '/', and does not
// climb out when its trailing dots and spaces are stripped as Windows strips them.
void CheckWindowsName(const std::string& name) {
  if (WindowsNameRefusal(name) != erNone) return;
  VAZ_FUZZ_CHECK(name.find_first_of(":\\<>\"|?*") == std::string::npos);
  VAZ_FUZZ_CHECK(name.empty() || name.front() != '/');
  std::string stripped;
  for (size_t start = 0; start <= name.size();) {
    const size_t end = std::min(name.find('/', start), name.size());
    std::string part = name.substr(start, end - start);
    VAZ_FUZZ_CHECK(part == "." || part == ".." || part.empty() || (part.back() != '.' && part.back() != ' '));
    stripped += (start ? "/" : "") + part;
    start = end + 1;
  }
  VAZ_FUZZ_CHECK(!HasDotDotComponent(CanonicalPath(stripped)));
}

void CheckPrintable(const std::string& name) {
  const std::string shown = PrintableName(name);
  VAZ_FUZZ_CHECK(std::none_of(shown.begin(), shown.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }));
  VAZ_FUZZ_CHECK(IsUtf8(shown) && !HasC1Control(shown));
  const bool plain = IsUtf8(name) && !HasC1Control(name) &&
                     std::none_of(name.begin(), name.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); });
  if (plain) VAZ_FUZZ_CHECK(shown == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  FuzzedDataProvider input(data, size);
  const bool directory = input.ConsumeBool();
  // Relative destinations are taken from the working folder, so both kinds come up.
  const std::string destination = input.ConsumeRandomLengthString(64);
  const std::string name = input.ConsumeRemainingBytesAsString();

  const TVazExtractionRefusal refusal = ExtractionNameRefusal(name, directory);
  CheckRefusalReason(name, directory, refusal);
  CheckWindowsName(name);
  CheckPrintable(name);
  const std::string target = ExtractionTargetName(destination, name, directory);
  const std::string folder = ExcludeTrailingPathDelimiter(ExpandFileName(destination));
  const std::string inside = IncludeTrailingPathDelimiter(folder);
  // An accepted name is still refused where the whole target is too long for the system.
  if (refusal != erNone) VAZ_FUZZ_CHECK(target.empty());
  if (refusal == erNone && target.empty()) VAZ_FUZZ_CHECK(inside.size() + CanonicalPath(name).size() + 1 >= PATH_MAX);
  if (target.empty()) return 0;
  VAZ_FUZZ_CHECK(target.starts_with(inside) || (directory && target == folder));
  VAZ_FUZZ_CHECK(!HasDotDotComponent(target));
  VAZ_FUZZ_CHECK(CanonicalPath(target) == target);
  if (!directory) VAZ_FUZZ_CHECK(target.size() > inside.size() && !target.ends_with('/'));
  // The part below the destination is the stored name, made canonical.
  if (target.size() > inside.size()) VAZ_FUZZ_CHECK(target.substr(inside.size()) == CanonicalPath(name));
  return 0;
}
