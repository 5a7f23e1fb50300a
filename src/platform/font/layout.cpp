// DrawText's line layout over CP932 bytes. Japanese text has no spaces, so a
// line may also break between any two double-byte characters; a trail byte
// (0x40..0xFC) is never read as a character of its own.
#include <algorithm>
#include <cstdint>

#include "font/engine.h"
#include "plat/text.h"

namespace plat::font {
namespace {

size_t CharLength(std::string_view text, size_t at) {
  return (IsCp932LeadByte(static_cast<uint8_t>(text[at])) && at + 1 < text.size()) ? 2 : 1;
}

// Without DT_NOPREFIX "&x" draws x (underlined by GDI) and "&&" draws "&".
std::string ResolvePrefixes(std::string_view text, bool noPrefix) {
  if (noPrefix) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLength(text, i);
    if (n == 1 && text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

enum class Kind { Word, Space, Wide, LineEnd };

struct Unit {
  size_t begin, end;
  Kind kind;
};

// Words are runs of single-byte non-space characters; every double-byte
// character is a unit of its own; each line end (\r\n, \n or \r) is one unit.
std::vector<Unit> Split(std::string_view text, bool singleLine) {
  std::vector<Unit> units;
  for (size_t i = 0; i < text.size();) {
    const char b = text[i];
    const size_t n = CharLength(text, i);
    if (!singleLine && (b == '\r' || b == '\n')) {
      const size_t len = (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      units.push_back({i, i + len, Kind::LineEnd});
      i += len;
    } else if (n == 2) {
      units.push_back({i, i + 2, Kind::Wide});
      i += 2;
    } else if (b == ' ') {
      size_t j = i;
      while (j < text.size() && text[j] == ' ') ++j;
      units.push_back({i, j, Kind::Space});
      i = j;
    } else {
      size_t j = i;
      while (j < text.size()) {
        const char c = text[j];
        if (c == ' ' || (!singleLine && (c == '\r' || c == '\n')) || CharLength(text, j) == 2) break;
        ++j;
      }
      units.push_back({i, j, Kind::Word});
      i = j;
    }
  }
  return units;
}

struct Line {
  size_t begin, end;
  int32_t width;
};

std::vector<Line> BreakLines(std::string_view text, int32_t maxWidth, bool wordBreak, bool singleLine,
                             const MeasureFunction& measure) {
  std::vector<Line> lines;
  Line line{0, 0, 0};
  bool hasContent = false;     // something other than leading spaces of a hard line
  bool softStart = false;      // the line began at a soft break: its leading spaces are dropped
  size_t spaceBegin = 0;       // pending spaces between content and the next unit
  int32_t spaceWidth = 0;
  bool spacePending = false;
  auto finish = [&] { lines.push_back(line); };

  for (const Unit& unit : Split(text, singleLine)) {
    const std::string_view piece = text.substr(unit.begin, unit.end - unit.begin);
    switch (unit.kind) {
      case Kind::LineEnd:
        finish();
        line = {unit.end, unit.end, 0};
        hasContent = spacePending = softStart = false;
        break;
      case Kind::Space:
        if (softStart && !hasContent) {
          line = {unit.end, unit.end, 0};
          break;
        }
        if (!hasContent) {  // leading spaces of a hard line are drawn
          line.end = unit.end;
          line.width += measure(piece);
          break;
        }
        spacePending = true;
        spaceBegin = unit.begin;
        spaceWidth = measure(piece);
        line.end = unit.end;
        break;
      case Kind::Word:
      case Kind::Wide: {
        const int32_t w = measure(piece);
        const int32_t gap = spacePending ? spaceWidth : 0;
        if (wordBreak && hasContent && line.width + gap + w > maxWidth) {
          if (spacePending) line.end = spaceBegin;  // spaces at a break are not drawn
          finish();
          line = {unit.begin, unit.end, w};
          softStart = true;
        } else {
          line.end = unit.end;
          line.width += gap + w;
        }
        hasContent = true;
        spacePending = false;
        break;
      }
    }
  }
  if (spacePending) line.end = spaceBegin;
  finish();
  return lines;
}

}  // namespace

TextLayout LayoutText(std::string_view cp932, const win::RECT& rect, win::UINT format, int32_t lineHeight,
                      const MeasureFunction& measure) {
  TextLayout layout;
  layout.text = ResolvePrefixes(cp932, (format & win::DT_NOPREFIX) != 0);
  const bool singleLine = (format & win::DT_SINGLELINE) != 0;
  const bool wordBreak = (format & win::DT_WORDBREAK) != 0 && !singleLine;
  // The rectangle may span all of int: widths and positions are summed in 64
  // bits and held to int, where a line lies off every target anyway.
  const auto held = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int32_t boxWidth = held(int64_t{rect.right} - rect.left);
  std::vector<Line> lines;
  if (!layout.text.empty()) lines = BreakLines(layout.text, boxWidth, wordBreak, singleLine, measure);

  int32_t widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  const int64_t height = static_cast<int64_t>(lines.size()) * lineHeight;

  int64_t top = rect.top;
  if (singleLine && (format & win::DT_VCENTER)) top = rect.top + (int64_t{rect.bottom} - rect.top - lineHeight) / 2;
  if (singleLine && (format & win::DT_BOTTOM)) top = int64_t{rect.bottom} - lineHeight;

  // DT_CALCRECT keeps the top-left corner and fits the width and height to
  // the text: narrower when the lines are short, wider for a long word.
  const bool calc = (format & win::DT_CALCRECT) != 0;
  int64_t left = rect.left, right = rect.right;
  if (calc) right = int64_t{rect.left} + widest;
  const int64_t areaWidth = right - left;

  int64_t y = top;
  for (const Line& l : lines) {
    int64_t x = left;
    if (format & win::DT_CENTER) x = left + (areaWidth - l.width) / 2;
    else if (format & win::DT_RIGHT) x = right - l.width;
    layout.lines.push_back(PlacedLine{l.begin, l.end, held(x), held(y), l.width});
    y += lineHeight;
  }
  layout.bounds = calc ? win::RECT{rect.left, held(top), held(right), held(top + height)}
                       : win::RECT{rect.left, held(top), held(int64_t{rect.left} + widest), held(top + height)};
  layout.height = held((singleLine && (format & (win::DT_VCENTER | win::DT_BOTTOM))) ? top - rect.top + height : height);
  return layout;
}

}  // namespace plat::font
