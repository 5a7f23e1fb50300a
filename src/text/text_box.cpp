// Text boxes: text laid out character by character inside a rectangle, with
// line-start exclusions hanging past the right edge, glyph decorations, a
// smoothed variant drawn at twice the size and shrunk 2:1, and the typewriter
// reveal over the rectangles recorded while laying out.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "om/display.h"
#include "om/shell.h"
#include "om/sprites.h"
#include "om/text.h"
#include "pixels/effect_frame.h"
#include "pixels/object_surface.h"
#include "text/font_context.h"
#include "text/text_box.h"
#include "win/gdi_text.h"
#include "win/kernel.h"

win::RECT GlyphRectTable[GlyphRectTableSize];
int32_t GlyphRectCount = 1;
int32_t RevealCount = 0;
float RevealClock = 0.0f;
const char* const LineStartExclusions[LineStartExclusionCount] = {
    "、", "。", "，", "．", "・", "…", "‥", "”", "’", "（", "」", ",", ".", "　", " "};

namespace {

constexpr int32_t FontObject = 2;
constexpr int32_t FontBufferObject = 3;

// Layout runs in 64 bits so that no caller's rectangle or font size can overflow it.
int32_t Narrow(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
win::RECT Rect(int64_t l, int64_t t, int64_t r, int64_t b) { return {Narrow(l), Narrow(t), Narrow(r), Narrow(b)}; }

// The current character: one or two bytes and a terminating zero.
struct Character {
  char bytes[3] = {};
  int32_t size = 1;
  bool Newline() const { return size == 1 && bytes[0] == '\n'; }
};

// A lead byte with nothing after it is a character of its own.
Character ReadCharacter(std::string_view text, size_t at) {
  Character c;
  c.bytes[0] = text[at];
  if (at + 1 < text.size() && win::IsDBCSLeadByte(static_cast<win::BYTE>(text[at]))) {
    c.bytes[1] = text[at + 1];
    c.size = 2;
  }
  return c;
}

bool IsLineStartExclusion(const Character& c) {
  for (const char* e : LineStartExclusions)
    if (std::strcmp(c.bytes, e) == 0) return true;
  return false;
}

// Near-black would become the transparent pixel value 0.
win::COLORREF Lifted(win::COLORREF c) {
  return (win::GetRValue(c) < 16 && win::GetGValue(c) < 16 && win::GetBValue(c) < 16) ? 0x00101010 : c;
}
void LiftColours() {
  TextContext.TextColour = Lifted(TextContext.TextColour);
  TextContext.TextBackColour = Lifted(TextContext.TextBackColour);
}

struct Advance {
  int64_t cx = 0, cy = 0;
};

// The text extent of the character in the context's font; a newline has none.
Advance Extent(win::HDC dc, const Character& c) {
  win::SIZE size{};
  if (!dc || c.Newline() || !win::GetTextExtentPoint32A(dc, c.bytes, c.size, &size)) return {};
  return {size.cx, size.cy};
}

Advance PlainAdvance(Advance a, const Character& c, TextBoxFlags flags) {
  if (c.Newline()) return a;
  const int64_t shadow = (flags & TextBoxShadow) ? 1 : 0;
  a.cx += shadow + ((flags & TextBoxThickenX) ? 1 : 0);
  a.cy += shadow + ((flags & TextBoxThickenY) ? 1 : 0);
  return a;
}

Advance SmoothAdvance(Advance a, const Character& c, TextBoxFlags flags) {
  if (c.Newline()) return a;
  const int64_t shadow = (flags & TextBoxShadow) ? 2 : 0;
  a.cx = (a.cx + 1) / 2 * 2 + shadow + ((flags & TextBoxThickenX) ? 1 : 0);
  a.cy = (a.cy + 1) / 2 * 2 + shadow + ((flags & TextBoxThickenY) ? 1 : 0);
  return a;
}

// The glyph at (l, t) with its decorations: the shadow first, `shadowStep`
// down and right (one more along each thickened axis), then the glyph and its
// thickening copies.
void DrawDecorated(win::HDC dc, int64_t l, int64_t t, const Character& c, TextBoxFlags flags, int64_t shadowStep) {
  if (!dc || c.Newline()) return;
  const bool x = flags & TextBoxThickenX, y = flags & TextBoxThickenY;
  const auto out = [&](int64_t px, int64_t py) { win::TextOutA(dc, Narrow(px), Narrow(py), c.bytes, c.size); };
  if (flags & TextBoxShadow) {
    win::SetTextColor(dc, TextContext.TextBackColour);
    out(l + shadowStep + (x ? 1 : 0), t + shadowStep + (y ? 1 : 0));
  }
  win::SetTextColor(dc, TextContext.TextColour);
  out(l, t);
  if (x) out(l + 1, t);
  if (x && y) out(l + 1, t + 1);
  if (y) out(l, t + 1);
}

// Holds the font in a context of `surface`, drawing with a transparent background.
void HoldTransparentFont(win::IDirectDrawSurface* surface) {
  textfont::HoldFont(surface);
  if (TextContext.dc) win::SetBkMode(TextContext.dc, win::TRANSPARENT);
}

// Keyed copy of part of the Font object to the same place on the back buffer,
// trimmed to the object first: a box may reach past the screen.
void ShowFromFontObject(const win::RECT& r) {
  const DrawObject& o = DrawObjectTable[FontObject];
  const win::RECT c{std::max<int32_t>(r.left, 0), std::max<int32_t>(r.top, 0), std::min<int32_t>(r.right, o.width),
                    std::min<int32_t>(r.bottom, o.height)};
  if (c.right <= c.left || c.bottom <= c.top) return;
  omDraw::DrawKeyed(c.left, c.top, FontObject, c.left, c.top, c.right, c.bottom);
}

void StartBox(int32_t x, int32_t y) {
  LiftColours();
  GlyphRectTable[0] = {x, y, x, y};
  GlyphRectCount = 1;
}

void FinishBox() {
  RevealCount = 0;
  RevealClock = 0.0f;
  TextBoxDrawNow = 1;
}

// The plain box's layout into the Font object's context `dc`.
void LayOutPlain(win::HDC dc, int32_t x, int32_t y, int32_t right, int32_t bottom, std::string_view text,
                 TextBoxFlags flags) {
  win::RECT& box = GlyphRectTable[0];
  int64_t penX = x, penY = y;
  int64_t lineHeight = static_cast<int64_t>(flags & TextBoxSpacingMask) + CurrentFontHeight;
  size_t i = 0;
  while (i < text.size()) {
    if (GlyphRectCount >= GlyphRectTableSize) break;  // the table is full: the box ends here
    const Character c = ReadCharacter(text, i);
    i += static_cast<size_t>(c.size);
    const Advance a = PlainAdvance(Extent(dc, c), c, flags);
    GlyphRectTable[GlyphRectCount++] = Rect(penX, penY, penX + a.cx, penY + a.cy);
    penX += a.cx;
    lineHeight = std::max(lineHeight, a.cy);
    if (penX > right || c.Newline()) {
      --GlyphRectCount;
      if (penX > right && IsLineStartExclusion(c)) {
        DrawDecorated(dc, penX - a.cx, penY, c, flags, 1);
      } else if (!c.Newline()) {
        i -= static_cast<size_t>(c.size);
        // Too wide even at a line start: every further line would push it on, showing nothing more.
        if (penX - a.cx == x) break;
      }
      penX = x;
      penY += lineHeight;
      if (penY + lineHeight >= bottom) break;
    } else {
      DrawDecorated(dc, penX - a.cx, penY, c, flags, 1);
      box.right = std::max(box.right, Narrow(penX + a.cx));
      box.bottom = std::max(box.bottom, Narrow(penY + a.cy));
    }
  }
}

// The pixel depth all three surfaces of the shrink share, 0 when they differ.
int32_t SharedBits(win::IDirectDrawSurface* a, win::IDirectDrawSurface* b, win::IDirectDrawSurface* c) {
  win::DWORD bits[3] = {};
  win::IDirectDrawSurface* surfaces[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    win::DDPIXELFORMAT pf;
    if (!surfaces[k] || surfaces[k]->GetPixelFormat(&pf) != win::DD_OK) return 0;
    bits[k] = pf.dwRGBBitCount;
  }
  return bits[0] == bits[1] && bits[1] == bits[2] ? static_cast<int32_t>(bits[0]) : 0;
}

textbox::PixelPlane Plane(const pixels::LockedPixels& p) {
  return {reinterpret_cast<uint8_t*>(p.pixels), static_cast<std::ptrdiff_t>(p.row) * 2, p.width, p.height};
}

// A run of the Font-buffer object, (0, 0, w, r) in double-size pixels, shrunk
// into the Font object at (dx, dy) over what the back buffer shows there.
void ShrinkIntoFontObject(int32_t dx, int32_t dy, int64_t w, int64_t r) {
  pixels::EffectArea a{dx, dy, 0, 0, Narrow(w >> 1), Narrow(r >> 1)};
  if (!pixels::ClipEffect(a)) return;
  win::IDirectDrawSurface* buffer = pixels::SurfaceOf(FontBufferObject);
  win::IDirectDrawSurface* font = pixels::SurfaceOf(FontObject);
  // The surfaces' own depth decides the pixel layout (a 5-5-5 display reports 15 bits but stores 16).
  const int32_t bits = SharedBits(buffer, font, ScreenState.BackBuffer);
  if (bits == 0) return;
  pixels::SurfaceLock source(buffer);
  if (!source.Locked()) return;
  pixels::SurfaceLock dest(font);
  if (!dest.Locked()) return;
  pixels::SurfaceLock back(ScreenState.BackBuffer);
  if (!back.Locked()) return;
  textbox::ShrinkRun(textbox::ShrinkFormatFor(bits), Plane(source.Pixels()), 2 * a.sx, 2 * a.sy,
                     Plane(dest.Pixels()), Plane(back.Pixels()), a.x, a.y, a.w, a.h);
}

// The smoothed box's layout: each line is built in runs at the top-left of the
// Font-buffer object (whose context TextContext holds) and shrunk into the Font object.
class SmoothLayout {
 public:
  SmoothLayout(int32_t x, int32_t y, int32_t right, int32_t bottom, TextBoxFlags flags)
      : x_(x), right_(right), bottom_(bottom), flags_(flags),
        baseHeight_(static_cast<int64_t>(flags & TextBoxSpacingMask) + CurrentFontHeight),
        lineX_(x), lineY_(y), runHeight_(baseHeight_), buffer_(pixels::SurfaceOf(FontBufferObject)),
        bufferWidth_(DrawObjectTable[FontBufferObject].width) {}

  void Run(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      if (GlyphRectCount >= GlyphRectTableSize) break;  // the table is full: the box ends here
      const Character c = ReadCharacter(text, i);
      i += static_cast<size_t>(c.size);
      Advance a;
      if (!c.Newline()) {
        a = SmoothAdvance(Extent(TextContext.dc, c), c, flags_);
        // A run never reaches past the Font-buffer object: it is shrunk before the glyph would.
        if (runWidth_ > 0 && runWidth_ + a.cx > bufferWidth_) {
          Flush(false);
          lineX_ += runWidth_ >> 1;
          StartRun();
        }
        if (runWidth_ == 0 && a.cx >= bufferWidth_) break;  // wider than the whole buffer: it never fits
        DrawDecorated(TextContext.dc, runWidth_, 0, c, flags_, 2);
      }
      const int64_t left = (runWidth_ >> 1) + lineX_;
      GlyphRectTable[GlyphRectCount++] = Rect(left, lineY_, left + (a.cx >> 1), lineY_ + (a.cy >> 1));
      runWidth_ += a.cx;
      runHeight_ = std::max(runHeight_, a.cy);
      const bool pastRight = (runWidth_ >> 1) + lineX_ >= right_;
      if (!pastRight && runWidth_ < bufferWidth_ && !c.Newline()) continue;
      --GlyphRectCount;
      if (!(pastRight && IsLineStartExclusion(c)) && !c.Newline()) {
        runWidth_ -= a.cx;
        i -= static_cast<size_t>(c.size);
        if (runWidth_ == 0 && lineX_ == x_) {
          PushToBottom();
          break;
        }
      }
      Flush(false);
      lineX_ += runWidth_ >> 1;
      if ((a.cx >> 1) + lineX_ >= right_ || c.Newline()) {
        lineX_ = x_;
        lineY_ += runHeight_ >> 1;
      }
      StartRun();
      if (lineY_ >= bottom_) break;
    }
    if (runWidth_ != 0) Flush(true);
  }

 private:
  void StartRun() {
    runWidth_ = 0;
    runHeight_ = baseHeight_;
  }

  // A character too wide for the box even at a line start goes on to every
  // further line as an empty run until the bottom ends the layout. Each of
  // those runs only grows entry 0's bottom, the last one most, so the first
  // (at this line) and the last are the two flushed. A line height of 0 would
  // never reach the bottom: the layout ends after the first.
  void PushToBottom() {
    const int64_t step = runHeight_ >> 1;
    int64_t last = lineY_;
    if (step > 0 && lineY_ < bottom_) last = lineY_ + (bottom_ - 1 - lineY_) / step * step;
    Flush(false);
    if (last == lineY_) return;
    lineY_ = last;
    Flush(false);
  }

  // Shrinks the run; the buffer is cleared for the next one (unless it is the
  // last) and the font is held in its context again.
  void Flush(bool last) {
    textfont::DropFont(buffer_);
    int64_t height = runHeight_;
    const int64_t below = (runHeight_ >> 1) + lineY_ - bottom_;
    if (below > 0) height = runHeight_ - 2 * below;
    win::RECT& box = GlyphRectTable[0];
    box.right = std::max(box.right, Narrow((runWidth_ >> 1) + lineX_));
    box.bottom = std::max(box.bottom, Narrow((height >> 1) + lineY_));
    ShrinkIntoFontObject(Narrow(lineX_), Narrow(lineY_), runWidth_, height);
    if (last) {
      textfont::HoldFont(buffer_);
      return;
    }
    omDraw::ClearObject(FontBufferObject);
    HoldTransparentFont(buffer_);
  }

  int64_t x_, right_, bottom_;
  TextBoxFlags flags_;
  int64_t baseHeight_;
  int64_t lineX_, lineY_;
  int64_t runWidth_ = 0, runHeight_;
  win::IDirectDrawSurface* buffer_;
  int64_t bufferWidth_;
};

// 2 × size without overflowing.
int32_t Doubled(int32_t size) { return Narrow(2 * static_cast<int64_t>(size)); }

}  // namespace

namespace textbox {

ShrinkFormat ShrinkFormatFor(int32_t bitsPerPixel) {
  const ScreenStateRecord& s = ScreenState;
  if (bitsPerPixel == 16) return {2, {s.Red5Shift, s.Green5Shift, s.Blue5Shift}, 31};
  if (bitsPerPixel == 32) return {4, {s.RedShift, s.GreenShift, s.BlueShift}, 255};
  return {3, {0, 8, 16}, 255};
}

namespace {

template <int Bytes>
struct Pixels;
template <>
struct Pixels<2> {
  static uint32_t Load(const uint8_t* row, int32_t x) { return reinterpret_cast<const uint16_t*>(row)[x]; }
  static void Store(uint8_t* row, int32_t x, uint32_t v) {
    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
  }
};
template <>
struct Pixels<4> {
  static uint32_t Load(const uint8_t* row, int32_t x) { return reinterpret_cast<const uint32_t*>(row)[x]; }
  static void Store(uint8_t* row, int32_t x, uint32_t v) { reinterpret_cast<uint32_t*>(row)[x] = v; }
};
template <>
struct Pixels<3> {
  static uint32_t Load(const uint8_t* row, int32_t x) {
    const uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  }
  static void Store(uint8_t* row, int32_t x, uint32_t v) {
    uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  }
};

// One destination pixel from its nine samples. The left column and the row
// above come in through masks (0 leaves them out), so every pixel of a row
// takes the same branch-free path.
template <int Bytes>
[[gnu::always_inline]] inline void ShrinkPixel(const uint8_t* __restrict above, const uint8_t* __restrict mid,
                        const uint8_t* __restrict below, uint8_t* __restrict out, const uint8_t* __restrict back,
                        int32_t c, int32_t left, int32_t at, uint32_t leftMask, uint32_t aboveMask, uint32_t m,
                        uint32_t rs, uint32_t gs, uint32_t bs) {
  using P = Pixels<Bytes>;
  const uint32_t s0 = P::Load(above, left) & leftMask & aboveMask, s1 = P::Load(above, c) & aboveMask,
                 s2 = P::Load(above, c + 1) & aboveMask;
  const uint32_t s3 = P::Load(mid, left) & leftMask, s4 = P::Load(mid, c), s5 = P::Load(mid, c + 1);
  const uint32_t s6 = P::Load(below, left) & leftMask, s7 = P::Load(below, c), s8 = P::Load(below, c + 1);
  const uint32_t n = (s0 != 0) + (s1 != 0) + (s2 != 0) + (s3 != 0) + (s4 != 0) + (s5 != 0) + (s6 != 0) +
                     (s7 != 0) + (s8 != 0);
  const uint32_t weight = n < 8 ? 8 - n : 0;
  const uint32_t b = P::Load(back, at);
  const auto channel = [&](uint32_t shift) {
    const uint32_t sum = ((s0 >> shift) & m) + ((s1 >> shift) & m) + ((s2 >> shift) & m) + ((s3 >> shift) & m) +
                         ((s4 >> shift) & m) + ((s5 >> shift) & m) + ((s6 >> shift) & m) + ((s7 >> shift) & m) +
                         ((s8 >> shift) & m);
    return std::min((sum + m + weight * ((b >> shift) & m)) >> 3, m) << shift;
  };
  const uint32_t value = channel(rs) | channel(gs) | channel(bs);
  const uint32_t old = P::Load(out, at);
  P::Store(out, at, n != 0 ? value : old);
}

template <int Bytes>
[[gnu::always_inline]] inline void ShrinkRows(const ShrinkFormat& f, const PixelPlane& src, int32_t sx, int32_t sy, const PixelPlane& dst,
                const PixelPlane& bg, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  const uint32_t m = f.max, rs = f.shift[0] & 31, gs = f.shift[1] & 31, bs = f.shift[2] & 31;
  for (int32_t j = 0; j < h; ++j) {
    const uint8_t* mid = src.bytes + (sy + 2 * static_cast<std::ptrdiff_t>(j)) * src.pitch;
    const uint8_t* below = mid + src.pitch;
    const uint8_t* above = j == 0 ? mid : mid - src.pitch;
    const uint32_t aboveMask = j == 0 ? 0u : ~0u;
    uint8_t* out = dst.bytes + (dy + static_cast<std::ptrdiff_t>(j)) * dst.pitch;
    const uint8_t* back = bg.bytes + (dy + static_cast<std::ptrdiff_t>(j)) * bg.pitch;
    ShrinkPixel<Bytes>(above, mid, below, out, back, sx, sx, dx, 0u, aboveMask, m, rs, gs, bs);
    for (int32_t i = 1; i < w; ++i) {
      const int32_t c = sx + 2 * i;
      ShrinkPixel<Bytes>(above, mid, below, out, back, c, c - 1, dx + i, ~0u, aboveMask, m, rs, gs, bs);
    }
  }
}

// One entry per depth, each built for the widest vectors the machine has.
#if defined(__x86_64__)
OM_WIDE_CLONES
#endif
void ShrinkRows16(const ShrinkFormat& f, const PixelPlane& src, int32_t sx, int32_t sy, const PixelPlane& dst,
                  const PixelPlane& bg, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  ShrinkRows<2>(f, src, sx, sy, dst, bg, dx, dy, w, h);
}
#if defined(__x86_64__)
OM_WIDE_CLONES
#endif
void ShrinkRows32(const ShrinkFormat& f, const PixelPlane& src, int32_t sx, int32_t sy, const PixelPlane& dst,
                  const PixelPlane& bg, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  ShrinkRows<4>(f, src, sx, sy, dst, bg, dx, dy, w, h);
}
void ShrinkRows24(const ShrinkFormat& f, const PixelPlane& src, int32_t sx, int32_t sy, const PixelPlane& dst,
                  const PixelPlane& bg, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  ShrinkRows<3>(f, src, sx, sy, dst, bg, dx, dy, w, h);
}

}  // namespace

void ShrinkRun(const ShrinkFormat& format, const PixelPlane& source, int32_t sx, int32_t sy, const PixelPlane& dest,
               const PixelPlane& background, int32_t dx, int32_t dy, int32_t w, int32_t h) {
  int64_t x = dx, y = dy, sx2 = sx, sy2 = sy, ww = w, hh = h;
  if (x < 0) {
    ww += x;
    sx2 -= 2 * x;
    x = 0;
  }
  if (y < 0) {
    hh += y;
    sy2 -= 2 * y;
    y = 0;
  }
  if (sx2 < 0 || sy2 < 0 || !source.bytes || !dest.bytes || !background.bytes) return;
  ww = std::min({ww, dest.width - x, background.width - x, (source.width - sx2) / 2});
  hh = std::min({hh, dest.height - y, background.height - y, (source.height - sy2) / 2});
  if (ww <= 0 || hh <= 0) return;
  const auto run = [&](auto rows) {
    rows(format, source, static_cast<int32_t>(sx2), static_cast<int32_t>(sy2), dest, background,
         static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(ww), static_cast<int32_t>(hh));
  };
  if (format.bytes == 2) run(ShrinkRows16);
  else if (format.bytes == 4) run(ShrinkRows32);
  else run(ShrinkRows24);
}

}  // namespace textbox

namespace omDraw {

void DrawTextBox(int32_t x, int32_t y, int32_t right, int32_t bottom, const char* text, TextBoxFlags flags) {
  if (!FontDescriptor) return;
  textfont::DropFont(ScreenState.BackBuffer);
  omDraw::ClearObject(FontObject);
  win::IDirectDrawSurface* font = pixels::SurfaceOf(FontObject);
  HoldTransparentFont(font);
  StartBox(x, y);
  LayOutPlain(TextContext.dc, x, y, right, bottom, text ? std::string_view(text) : std::string_view(), flags);
  textfont::DropFont(font);
  if (TextBoxDrawNow == 1) ShowFromFontObject(GlyphRectTable[0]);
  textfont::HoldFont(ScreenState.BackBuffer);
  FinishBox();
}

void PrepareTextBox(int32_t x, int32_t y, int32_t right, int32_t bottom, const char* text, TextBoxFlags flags) {
  TextBoxDrawNow = 0;
  DrawTextBox(x, y, right, bottom, text, flags);
}

void SelectSmoothFont(int32_t face, int32_t size) {
  if (!FontDescriptor) return;
  textfont::WriteFace(face);
  textfont::Describe(Doubled(size), 0, 0, 0, 0);
  textfont::HoldFont(pixels::SurfaceOf(FontBufferObject));
}

void SelectSmoothFontByName(const char* faceName, int32_t size) {
  if (!FontDescriptor) return;
  textfont::WriteFaceName(faceName);
  textfont::Describe(Doubled(size), 0, 0, 0, 0);
  textfont::HoldFont(pixels::SurfaceOf(FontBufferObject));
}

void ReleaseSmoothFont() { textfont::DropFont(pixels::SurfaceOf(FontBufferObject)); }

void DrawSmoothTextBox(int32_t x, int32_t y, int32_t right, int32_t bottom, const char* text, TextBoxFlags flags) {
  if (!FontDescriptor) return;
  omDraw::ClearObject(FontObject);
  win::IDirectDrawSurface* buffer = pixels::SurfaceOf(FontBufferObject);
  textfont::DropFont(buffer);
  omDraw::ClearObject(FontBufferObject);
  HoldTransparentFont(buffer);
  StartBox(x, y);
  SmoothLayout(x, y, right, bottom, flags).Run(text ? std::string_view(text) : std::string_view());
  if (TextBoxDrawNow == 1) ShowFromFontObject(GlyphRectTable[0]);
  FinishBox();
}

void PrepareSmoothTextBox(int32_t x, int32_t y, int32_t right, int32_t bottom, const char* text, TextBoxFlags flags) {
  TextBoxDrawNow = 0;
  DrawSmoothTextBox(x, y, right, bottom, text, flags);
}

int32_t RevealTextBox(float secondsPerCharacter) {
  if (secondsPerCharacter == 0.0f || RevealCount > GlyphRectCount) {
    ShowFromFontObject(GlyphRectTable[0]);
    RevealCount = GlyphRectCount + 1;
  } else {
    const int32_t shown = std::min(RevealCount, GlyphRectTableSize);
    for (int32_t k = 1; k < shown; ++k) ShowFromFontObject(GlyphRectTable[k]);
  }
  if (RevealCount > GlyphRectCount) return 1;
  RevealClock += FrameState.FrameSeconds;
  if (RevealClock >= secondsPerCharacter) {
    if (RevealCount <= GlyphRectCount) ++RevealCount;
    RevealClock = 0.0f;
  }
  return 0;
}

}  // namespace omDraw
