/*
 * Turns what a handler reports about its archive into a list of errors and a list of warnings.
 * ReadArchiveDamage spells out the flag bits, adds the handler's own texts, then compares the
 * archive's claimed end with the stream size to find a cut or a tail the flags did not mention. A
 * property that cannot be read or has an unexpected type counts as absent.
 */
#include "ArchiveDamage.h"

#include <algorithm>

#include "Utf.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {

namespace {

// The position is the bit number: flag value 32 is bit 5, "Unexpected end of archive". Reordering
// entries would also break the two masks below and the direct uses of entries 5 and 6.
constexpr const char* kFlagTexts[] = {
    "Is not archive",
    "Headers Error",
    "Headers Error in encrypted archive. Wrong password?",
    "Unavailable start of archive",
    "Unconfirmed start of archive",
    "Unexpected end of archive",
    "There are data after the end of archive",
    "Unsupported method",
    "Unsupported feature",
    "Data Error",
    "CRC Error",
};
constexpr uint32_t kUnexpectedEnd = 1u << 5;
constexpr uint32_t kDataAfterEnd = 1u << 6;

// Skips empty text, so TextOf's "" for an absent property adds nothing; the order of first
// addition is kept.
void AddOnce(std::vector<std::string>& Texts, std::string Text) {
  if (!Text.empty() && std::find(Texts.begin(), Texts.end(), Text) == Texts.end()) Texts.push_back(std::move(Text));
}

bool ReadProperty(IInArchive* Handler, PROPID Id, TPropVariant& Value) {
  return Handler->GetArchiveProperty(Id, Value.Put()) == S_OK;
}

uint32_t FlagsOf(IInArchive* Handler, PROPID Id) {
  TPropVariant value;
  return ReadProperty(Handler, Id, value) && value.Type() == VT_UI4 ? value.Value().ulVal : 0;
}

std::string TextOf(IInArchive* Handler, PROPID Id) {
  TPropVariant value;
  return ReadProperty(Handler, Id, value) && value.Type() == VT_BSTR ? WideToUtf8(value.Value().bstrVal) : "";
}

// Number is left untouched on failure, so a caller's default survives.
bool NumberOf(IInArchive* Handler, PROPID Id, int64_t& Number) {
  TPropVariant value;
  if (!ReadProperty(Handler, Id, value)) return false;
  switch (value.Type()) {
    case VT_UI8: Number = static_cast<int64_t>(value.Value().uhVal); return true;
    case VT_I8: Number = value.Value().hVal; return true;
    case VT_UI4: Number = value.Value().ulVal; return true;
    case VT_I4: Number = value.Value().lVal; return true;
    default: return false;
  }
}

}  // namespace

std::vector<std::string> ArchiveFlagTexts(uint32_t Flags) {
  std::vector<std::string> texts;
  for (uint32_t bit = 0; bit < std::size(kFlagTexts); ++bit)
    if (Flags & (1u << bit)) texts.emplace_back(kFlagTexts[bit]);
  // Bits 11 to 31 have no text and are reported by number, so no set bit is dropped.
  for (uint32_t bit = std::size(kFlagTexts); bit < 32; ++bit)
    if (Flags & (1u << bit)) texts.push_back("Unknown archive error " + std::to_string(bit));
  return texts;
}

TVazArchiveDamage ReadArchiveDamage(IInArchive* Handler, int64_t StreamSize,
                                    const std::function<bool(int64_t From)>& TailIsZero) {
  TVazArchiveDamage damage;
  const uint32_t errors = FlagsOf(Handler, kpidErrorFlags);
  const uint32_t warnings = FlagsOf(Handler, kpidWarningFlags);
  for (std::string& text : ArchiveFlagTexts(errors)) AddOnce(damage.Errors, std::move(text));
  AddOnce(damage.Errors, TextOf(Handler, kpidError));
  for (std::string& text : ArchiveFlagTexts(warnings)) AddOnce(damage.Warnings, std::move(text));
  AddOnce(damage.Warnings, TextOf(Handler, kpidWarning));

  // The handler's physical size against the stream, as the 7z command weighs them.
  int64_t physical = 0, offset = 0, unknown = 0;
  TPropVariant undetectable;
  if (ReadProperty(Handler, kpidPhySizeCantBeDetected, undetectable) && undetectable.Type() == VT_BOOL)
    unknown = undetectable.Value().boolVal != 0;
  if (StreamSize >= 0 && !unknown && NumberOf(Handler, kpidPhySize, physical)) {
    // The result is ignored on purpose: without an offset the archive counts from 0.
    NumberOf(Handler, kpidOffset, offset);
    const int64_t end = offset + physical;
    // With offset 100 and physical size 900 the end is 1000: a stream of 800 bytes gives the
    // error, one of 1200 the warning unless its tail is zero. A cut flagged only as a warning is
    // still added as an error.
    if (end > StreamSize && !(errors & kUnexpectedEnd))
      AddOnce(damage.Errors, kFlagTexts[5]);
    else if (end < StreamSize && end > 0 && !((errors | warnings) & kDataAfterEnd) && !(TailIsZero && TailIsZero(end)))
      AddOnce(damage.Warnings, kFlagTexts[6]);
  }
  return damage;
}

}  // namespace vaz
