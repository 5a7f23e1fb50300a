// CP932, the ANSI code page, and its conversions, from the code page's own tables
// (kernel/cp932_table.h, made by tools/make_cp932_table.py), so the desktop and the
// browser convert alike. 0x5C is the backslash and 0x7E the tilde, as in Windows.
// An invalid or unmappable sequence costs one input byte and becomes "?".
#include <algorithm>
#include <iterator>

#include "kernel/cp932_table.h"
#include "plat/text.h"
#include "win/kernel.h"
#include "win/user.h"

namespace plat {
namespace {

constexpr char32_t Bad = U'?';

// One character of the input at `at`: the character and the bytes it used (0: invalid there).
struct Step {
  char32_t c = 0;
  // Zero here is the sole sign of failure, since U+0000 is itself a valid character with `used` at
  // 1.
  size_t used = 0;
};

Step NextCp932(std::string_view in, size_t at) {
  const auto b = static_cast<uint8_t>(in[at]);
  if (b < 0x80) return {b, 1};
  if (b >= 0xA1 && b <= 0xDF) return {static_cast<char32_t>(0xFF61 + (b - 0xA1)), 1};  // half-width katakana
  if (!IsCp932LeadByte(b) || at + 1 >= in.size()) return {};
  const auto t = static_cast<uint8_t>(in[at + 1]);
  if (t < cp932::TrailFirst || t >= cp932::TrailFirst + cp932::TrailCount) return {};
  // The lead bytes form two runs with a gap between them, and the table closes the gap: 0x81..0x9F
  // give rows 0..30 and 0xE0 goes on at row 31.
  const int row = b <= 0x9F ? b - 0x81 : b - 0xE0 + (0xA0 - 0x81);
  // A zero in the table marks a pair with no character. Convert then skips only the lead byte, so
  // the trail byte is read afresh as a character of its own.
  const char32_t c = cp932::Double[row][t - cp932::TrailFirst];
  return c ? Step{c, 2} : Step{};
}

Step NextUtf8(std::string_view in, size_t at) {
  const auto b = static_cast<uint8_t>(in[at]);
  if (b < 0x80) return {b, 1};
  size_t n = 0;
  char32_t c = 0, least = 0;
  // `least` is the smallest character that needs this many bytes; the range check below uses it to
  // refuse overlong forms such as C0 80 for U+0000.
  if ((b & 0xE0) == 0xC0) n = 2, c = b & 0x1F, least = 0x80;
  else if ((b & 0xF0) == 0xE0) n = 3, c = b & 0x0F, least = 0x800;
  else if ((b & 0xF8) == 0xF0) n = 4, c = b & 0x07, least = 0x10000;
  else return {};
  if (at + n > in.size()) return {};
  for (size_t k = 1; k < n; ++k) {
    const auto t = static_cast<uint8_t>(in[at + k]);
    if ((t & 0xC0) != 0x80) return {};
    c = (c << 6) | (t & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};  // overlong, too large, surrogate
  return {c, n};
}

// Does not check its input: a surrogate or a value above 0x10FFFF would be encoded as it stands,
// which is why Utf32ToUtf8 replaces those first.
void PutUtf8(std::string& out, char32_t c) {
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

// False when CP932 has no code for the character.
bool PutCp932(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return true;
  }
  if (c >= 0xFF61 && c <= 0xFF9F) {
    out += static_cast<char>(0xA1 + (c - 0xFF61));
    return true;
  }
  if (c > 0xFFFF) return false;
  // An entry holds the character in its high half and the CP932 code in its low half. A key with a
  // zero low half sorts no later than the entry for c, so lower_bound lands on it: U+3042 searches
  // for 0x30420000 and finds 0x304282A0, written as 82 A0.
  const uint32_t key = static_cast<uint32_t>(c) << 16;
  const auto* found = std::lower_bound(std::begin(cp932::Encode), std::end(cp932::Encode), key);
  // When c is absent the search stops at a larger character or at the end, hence both tests.
  if (found == std::end(cp932::Encode) || (*found >> 16) != c) return false;
  const uint32_t code = *found & 0xFFFF;
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
  return true;
}

template <typename Next, typename Put>
void Convert(std::string_view in, Next next, Put put) {
  for (size_t at = 0; at < in.size();) {
    const Step s = next(in, at);
    if (s.used == 0 || !put(s.c)) {
      put(Bad);
      ++at;
      continue;
    }
    at += s.used;
  }
}

}  // namespace

bool IsCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

void UpperCaseCp932(std::span<char> text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    // A zero byte ends the text even when the span is longer.
    if (b == 0) break;
    if (IsCp932LeadByte(b)) {
      ++i;  // the trail byte may look like a letter; it is not one
      continue;
    }
    if (b >= 'a' && b <= 'z') text[i] = static_cast<char>(b - 'a' + 'A');
  }
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  Convert(cp932, NextCp932, [&](char32_t c) { PutUtf8(out, c); return true; });
  return out;
}

std::u32string Cp932ToUtf32(std::string_view cp932) {
  std::u32string out;
  out.reserve(cp932.size());
  Convert(cp932, NextCp932, [&](char32_t c) { out += c; return true; });
  return out;
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  // Convert would write "?" for bad input; this loop gives U+FFFD, again at one byte each.
  for (size_t at = 0; at < utf8.size();) {
    const Step s = NextUtf8(utf8, at);
    out += s.used ? s.c : U'\uFFFD';
    at += s.used ? s.used : 1;
  }
  return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) PutUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? U'\uFFFD' : c);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  Convert(utf8, NextUtf8, [&](char32_t c) { return PutCp932(out, c); });
  return out;
}

}  // namespace plat

namespace win {

UINT GetACP() { return CP_932; }
BOOL IsDBCSLeadByte(BYTE byte) { return plat::IsCp932LeadByte(byte) ? TRUE : FALSE; }

DWORD CharUpperBuffA(char* text, DWORD length) {
  if (!text) return 0;
  plat::UpperCaseCp932(std::span<char>(text, length));
  // The full length is returned even when a zero byte ended the work earlier.
  return length;
}

}  // namespace win
