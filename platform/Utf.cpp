/*
 * Converts text between UTF-8 and UTF-16 or wchar_t one code point at a time, with DecodeUtf8 and
 * AppendUtf8 as the shared halves. Malformed input turns into the replacement character, so such
 * text does not come back unchanged from a round trip. The size of wchar_t decides at compile time
 * whether the wide functions use the UTF-16 templates or their own loops.
 */
#include "Utf.h"

namespace vaz {

namespace {

bool IsValidCodePoint(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

// The caller keeps pos below text.size(), as the lead byte is read without a check.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  size_t length;
  char32_t c;
  // The smallest value that needs this many bytes; a smaller one is an overlong form.
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kReplacementChar;
  }
  // For E2 82 41 the loop stops at 41 with i = 2: the first two bytes give one U+FFFD, and 41 is
  // decoded next as "A".
  size_t i = 1;
  for (; i < length && pos + i < text.size(); ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) break;
    c = (c << 6) | (next & 0x3F);
  }
  if (i < length) {
    // A truncated sequence: its bytes so far become one replacement, the next byte starts anew.
    pos += i;
    return kReplacementChar;
  }
  pos += length;
  // C0 80 yields 0, below its minimum of 0x80, and ED A0 80 yields the surrogate D800; each whole
  // sequence becomes one replacement.
  if (c < minimum || !IsValidCodePoint(c)) return kReplacementChar;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (!IsValidCodePoint(c)) c = kReplacementChar;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

template <class Char>
void AppendUtf16(std::basic_string<Char>& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<Char>(c);
  } else {
    // U+1F600 leaves 0xF600, whose upper ten bits (0x3D) give D83D and lower ten (0x200) give
    // DE00.
    c -= 0x10000;
    out += static_cast<Char>(0xD800 + (c >> 10));
    out += static_cast<Char>(0xDC00 + (c & 0x3FF));
  }
}

template <class Char>
std::basic_string<Char> ToUtf16(std::string_view text) {
  std::basic_string<Char> out;
  // Enough for the whole result, as no UTF-8 byte yields more than one UTF-16 unit.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) AppendUtf16(out, DecodeUtf8(text, pos));
  return out;
}

template <class Char>
std::string FromUtf16(std::basic_string_view<Char> text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(text[i]);
    // A high surrogate without a low one after it falls through to the replacement, and the unit
    // that follows is then examined by itself.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit);  // a lone surrogate is no code point: U+FFFD
  }
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) { return ToUtf16<char16_t>(text); }

std::string Utf16ToUtf8(std::u16string_view text) { return FromUtf16<char16_t>(text); }

std::wstring Utf8ToWide(std::string_view text) {
  if constexpr (sizeof(wchar_t) == 2) return ToUtf16<wchar_t>(text);
  std::wstring out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) out += static_cast<wchar_t>(DecodeUtf8(text, pos));
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  if constexpr (sizeof(wchar_t) == 2) return FromUtf16<wchar_t>(text);
  // Names are mostly ASCII: the leading ASCII run is copied in one go, without the general
  // encoder's call and size check per character.
  size_t ascii = 0;
  while (ascii < text.size() && static_cast<uint32_t>(text[ascii]) < 0x80) ++ascii;
  std::string out;
  // Exact for pure ASCII; otherwise a first guess that the string may outgrow.
  out.reserve(ascii == text.size() ? ascii : text.size() + 8);
  out.resize(ascii);
  for (size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(text[i]);
  for (size_t i = ascii; i < text.size(); ++i) AppendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(text[i])));
  return out;
}

}  // namespace vaz
