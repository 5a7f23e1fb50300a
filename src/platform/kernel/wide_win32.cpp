// UTF-8 and UTF-16 (the Windows host's own text) at the edges of the wide calls.
// Invalid input becomes U+FFFD.
#include <optional>

#include "kernel/wide_win32.h"

namespace plat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One UTF-8 sequence at `i`: its code point and length, nothing when invalid (length 1 then).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t i, size_t& length) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  length = 1;
  if (b0 < 0x80) return b0;
  size_t need = 0;
  char32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) need = 1, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) need = 2, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) need = 3, cp = b0 & 0x07, min = 0x10000;
  else return std::nullopt;
  if (i + need >= text.size()) return std::nullopt;
  for (size_t k = 1; k <= need; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  length = need + 1;
  return cp;
}

void AppendWide(std::wstring& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<wchar_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (cp >> 10));
    out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code points of a UTF-16 text, lone surrogates as U+FFFD.
template <typename Sink>
void EachCodePoint(std::wstring_view wide, Sink sink) {
  for (size_t i = 0; i < wide.size(); ++i) {
    const char32_t w = static_cast<char16_t>(wide[i]);
    if (w >= 0xD800 && w <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        sink(0x10000 + ((w - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    sink((w >= 0xD800 && w <= 0xDFFF) ? kReplacement : w);
  }
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    AppendWide(out, DecodeUtf8(utf8, i, length).value_or(kReplacement));
    i += length;
  }
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size() * 3);
  EachCodePoint(wide, [&](char32_t cp) { AppendUtf8(out, cp); });
  return out;
}

}  // namespace plat
