// UTF-8 and UTF-16 (the Windows host's own text) at the edges of the wide calls.
// Invalid input becomes U+FFFD.
#include "kernel/wide_win32.h"
#include "plat/text.h"

namespace plat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendWide(std::wstring& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<wchar_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (cp >> 10));
    out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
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
  for (const char32_t cp : Utf8ToUtf32(utf8)) AppendWide(out, cp);
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::u32string points;
  points.reserve(wide.size());
  EachCodePoint(wide, [&](char32_t cp) { points += cp; });
  return Utf32ToUtf8(points);
}

}  // namespace plat
