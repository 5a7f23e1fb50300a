// CP932 conversions through the system's own code page 932. A byte sequence
// that is not CP932, or a character CP932 lacks, becomes one '?' per input
// byte, as the rest of the layer expects of every host.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>

#include "kernel/wide_win32.h"
#include "plat/text.h"

namespace plat {
namespace {

constexpr UINT kCp932 = 932;
constexpr char32_t kReplacement = 0xFFFD;

// One UTF-8 sequence at `i`: its code point and length, nothing when invalid (length 1 then).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t i, size_t& length) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  // Set before any return, so a failed decode costs the caller one byte.
  length = 1;
  if (b0 < 0x80) return b0;
  size_t need = 0;
  char32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) need = 1, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) need = 2, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) need = 3, cp = b0 & 0x07, min = 0x10000;
  else return std::nullopt;
  // `need` counts the continuation bytes, so the last one is at i + need and must lie inside the
  // text.
  if (i + need >= text.size()) return std::nullopt;
  for (size_t k = 1; k <= need; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values past the end of Unicode, and
  // surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  length = need + 1;
  return cp;
}

void AppendWide(std::wstring& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<wchar_t>(cp);
  } else {
    // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00.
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
        // Undoes the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of
        // i keeps the low half from being seen again as a lone surrogate.
        sink(0x10000 + ((w - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    sink((w >= 0xD800 && w <= 0xDFFF) ? kReplacement : w);
  }
}

// CP932 to code points: the whole text in one call when it is valid, else
// character by character, a bad byte giving '?' and costing one byte.
template <typename Sink>
void DecodeCp932(std::string_view cp932, Sink sink) {
  // The system call treats a length of zero as an error, so an empty text has to leave here.
  if (cp932.empty()) return;
  // With no output buffer this call only measures. It returns 0 when any sequence is invalid, and
  // that selects the slow path below.
  const int whole = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, cp932.data(), static_cast<int>(cp932.size()),
                                        nullptr, 0);
  if (whole > 0) {
    std::wstring wide(static_cast<size_t>(whole), L'\0');
    MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, cp932.data(), static_cast<int>(cp932.size()), wide.data(), whole);
    EachCodePoint(wide, sink);
    return;
  }
  for (size_t i = 0; i < cp932.size();) {
    const size_t length = (IsCp932LeadByte(static_cast<uint8_t>(cp932[i])) && i + 1 < cp932.size()) ? 2 : 1;
    wchar_t unit[2];
    // A lead byte at the very end is not offered to the system: n is set to 0, so it takes the '?'
    // branch like other bad input.
    const int n = (IsCp932LeadByte(static_cast<uint8_t>(cp932[i])) && length == 1)
                      ? 0
                      : MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, cp932.data() + i, static_cast<int>(length),
                                            unit, 2);
    if (n > 0) {
      EachCodePoint(std::wstring_view(unit, static_cast<size_t>(n)), sink);
      i += length;
    } else {
      sink(U'?');
      // Only one byte is dropped even when a pair was refused, so the second byte gets its own
      // chance to be a character.
      ++i;
    }
  }
}

// One code point in CP932, or nothing when CP932 lacks it.
std::optional<std::string> EncodeCp932(char32_t cp) {
  std::wstring wide;
  AppendWide(wide, cp);
  char out[8];
  BOOL usedDefault = FALSE;
  // Without WC_NO_BEST_FIT_CHARS the system could put a look-alike in place of a missing character
  // and the loss would go unnoticed. With it, a missing character sets usedDefault, and the
  // substitute in `out` is discarded.
  const int n = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out,
                                    sizeof out, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  return std::string(out, static_cast<size_t>(n));
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  DecodeCp932(cp932, [&](char32_t cp) { AppendUtf8(out, cp); });
  return out;
}

std::u32string Cp932ToUtf32(std::string_view cp932) {
  std::u32string out;
  out.reserve(cp932.size());
  DecodeCp932(cp932, [&](char32_t cp) { out += cp; });
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    const std::optional<char32_t> cp = DecodeUtf8(utf8, i, length);
    // ASCII is the same in both encodings, so it is copied without a system call.
    if (cp && *cp < 0x80) {
      out += static_cast<char>(*cp);
    } else if (const std::optional<std::string> bytes = cp ? EncodeCp932(*cp) : std::nullopt) {
      out += *bytes;
    } else {
      out.append(length, '?');
    }
    i += length;
  }
  return out;
}

std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    // Invalid input gives one U+FFFD per byte, because `length` then stays 1.
    AppendWide(out, DecodeUtf8(utf8, i, length).value_or(kReplacement));
    i += length;
  }
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  // An upper bound: one UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs
  // four for its two units.
  out.reserve(wide.size() * 3);
  EachCodePoint(wide, [&](char32_t cp) { AppendUtf8(out, cp); });
  return out;
}

}  // namespace plat
