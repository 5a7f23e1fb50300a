// The font engine under the GDI-shaped text services: installed families,
// logical fonts resolved to real faces, monochrome glyph runs, metrics and the
// line layout of DrawText. FreeType and fontconfig stay inside the engine.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "win/font.h"

namespace plat::font {

// ---- Installed families ----

// Every installed family once, sorted by face name: face name (CP932, cut to
// fit the record), character set (SHIFTJIS_CHARSET for faces that cover
// Japanese, SYMBOL_CHARSET for symbol faces, else ANSI_CHARSET), weight 400,
// pitch from the face. Read from fontconfig on the first call, then kept.
const std::vector<win::LOGFONTA>& Families();

// ---- Logical fonts ----

// The installed face a logical-font record stands for. Face names go through
// fontconfig; the program's own Japanese names map to IPA faces; a face that
// is not installed, or lacks Japanese when the record asks for Shift_JIS,
// gives way to a Japanese face of the same kind (Gothic or Mincho).
struct FaceChoice {
  std::string family;  // UTF-8
  std::string file;
  int32_t index = 0;
  bool coversJapanese = false;
  bool syntheticBold = false;    // bold asked for, the face has none
  bool syntheticItalic = false;  // italic asked for, the face has none
  // The program's standard faces stand for faces whose cell is their em
  // square: a positive height is then the em size as well.
  bool cellIsEm = false;
};
// Empty file: no font is installed at all. Results are kept per name and style.
FaceChoice ChooseFace(const win::LOGFONTA& logFont);

struct Metrics {
  int32_t height = 0;  // cell height: ascent + descent
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internalLeading = 0;  // height - em size
  int32_t externalLeading = 0;
  int32_t emSize = 0;
  int32_t averageCharWidth = 0;
  int32_t maxCharWidth = 0;
};

// The set pixels of a laid-out run. Coordinates are relative to the run's
// reference point, the top-left corner of the first character cell.
struct TextMask {
  int32_t left = 0, top = 0;  // position of pixel (0, 0)
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;    // width * height, row by row: 1 ink, 0 none
  std::vector<win::RECT> cells;   // each character's cell (bounding box when rotated)
  win::POINT advance{};           // where a following run would start

  uint8_t At(int32_t x, int32_t y) const {  // x, y relative to the reference point
    x -= left;
    y -= top;
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

class Instance;  // a face at one size and style, with its glyph cache

class Font {
 public:
  // Resolves the record to an installed face (a missing face falls back to a
  // Japanese one) and sizes it. Fonts made from equal records share their
  // face, size and glyphs. Invalid only when no usable font is installed.
  static Font Create(const win::LOGFONTA& logFont);

  Font() = default;
  bool Valid() const { return instance_ != nullptr; }
  const win::LOGFONTA& LogFont() const { return logFont_; }
  const std::string& Family() const;  // family actually used (UTF-8)
  const std::string& File() const;
  bool CoversJapanese() const;
  bool SyntheticBold() const;
  bool SyntheticItalic() const;
  const Metrics& GetMetrics() const;

  int32_t Advance(char32_t character) const;
  // GetTextExtentPoint32: the sum of advances by the cell height; escapement
  // does not change it.
  win::SIZE Measure(std::u32string_view text) const;
  // Lays the run out along the escapement and renders it in monochrome, with
  // underline and strike-out when the record asks for them. With `clip`
  // (relative to the reference point) only pixels inside it are produced, so
  // the mask stays as small as the target; cells and advance are whole.
  TextMask Render(std::u32string_view text, const win::RECT* clip = nullptr) const;

 private:
  win::LOGFONTA logFont_{};
  std::shared_ptr<Instance> instance_;
};

// Number of rendered glyphs held by every font (for tests of the cache).
size_t CachedGlyphCount();

// ---- DrawText layout (pure: no fonts, measured through a callback) ----

// Width in pixels of a piece of CP932 text that holds no line end.
using MeasureFunction = std::function<int32_t(std::string_view cp932)>;

struct PlacedLine {
  size_t begin = 0, end = 0;  // byte range of the drawn text (trailing spaces at a break excluded)
  int32_t x = 0, y = 0;       // top-left of the line's first cell
  int32_t width = 0;
};

struct TextLayout {
  std::string text;  // the text to draw: the input with prefix characters resolved
  std::vector<PlacedLine> lines;
  win::RECT bounds{};  // what DT_CALCRECT gives back
  int32_t height = 0;  // DrawText's result
};

// Lines of CP932 text inside `rect` as DrawText with `format` places them.
// Words break at spaces and between double-byte characters; a word wider than
// the rectangle stays whole on its own line; \r\n, \n and \r end lines.
TextLayout LayoutText(std::string_view cp932, const win::RECT& rect, win::UINT format, int32_t lineHeight,
                      const MeasureFunction& measure);

}  // namespace plat::font
