// GDI primitives on the back buffer: a filled box with its outline, an
// inverted box, lines, a hatched polygon in its three fill modes, a Bezier
// curve and single pixels. The main parameter is the pen width.
#include <algorithm>
#include <cmath>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

constexpr win::COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

void Draw(Frame& f) {
  Backdrop();
  const int32_t pen = std::clamp(3 + f.adjust, 1, 11);
  // Colours on the 5-bit grid, so a 16-bit screen shows them exactly.
  const win::COLORREF fills[] = {Rgb(0xF8, 0x40, 0x80), Rgb(0x38, 0xC8, 0x70), Rgb(0x50, 0x88, 0xF0),
                                 Rgb(0xE8, 0xD0, 0x30)};
  const win::COLORREF fill = fills[Cycle(f.t, 0.8f, 4)];
  const int32_t bw = 80 + static_cast<int32_t>(120 * Wave(f.t, 3.0f));
  const int32_t bl = 40, bt = 80, br = bl + bw, bb = 200;
  omDraw::DrawBox(bl, bt, br, bb, fill, Rgb(0x10, 0x10, 0x10), pen);

  const int32_t il = 30 + static_cast<int32_t>(400 * Wave(f.t, 5.0f)), it = 320, ir = il + 140, ib = 420;
  omDraw::InvertBox(il, it, ir, ib);

  const int32_t ly = 240 + static_cast<int32_t>(30 * std::sin(f.t * 2.0f));
  const win::COLORREF lineColour = Rgb(0xF8, 0xF8, 0x00);
  omDraw::DrawLine(320, ly, 620, ly, lineColour, pen);
  for (int32_t i = 0; i < 6; ++i) {
    const float a = f.t * 0.7f + static_cast<float>(i) * 1.047f;
    omDraw::DrawLine(480, 130, 480 + static_cast<int32_t>(60 * std::cos(a)), 130 + static_cast<int32_t>(60 * std::sin(a)),
                     Rgb(0xF8, 0xF8, 0xF8), 1);
  }

  const int32_t mode = Cycle(f.t, 1.5f, 3);
  win::POINT star[10];
  for (int32_t i = 0; i < 10; ++i) {
    const float a = f.t + static_cast<float>(i) * 0.6283f;
    const float r = i % 2 ? 28.0f : 70.0f;
    star[i] = {300 + static_cast<int32_t>(r * std::cos(a)), 130 + static_cast<int32_t>(r * std::sin(a))};
  }
  omDraw::DrawPolygon(star, 10, Rgb(0xF8, 0x60, 0x20), Rgb(0x20, 0x20, 0x60), pen, mode);

  const float s = std::sin(f.t * 1.3f);
  const win::POINT curve[4] = {{40, 300}, {140, static_cast<int32_t>(230 + 60 * s)}, {240, static_cast<int32_t>(370 - 60 * s)}, {600, 300}};
  omDraw::DrawBezier(curve, 4, Rgb(0x80, 0xF8, 0xF8), pen);

  const win::COLORREF dot = Rgb(0xF8, 0x00, 0xF8);
  const int32_t px = 560 + Cycle(f.t, 0.1f, 40), py = 430;
  for (int32_t i = 0; i < 8; ++i) omDraw::PutPixel(px - i * 3, py, dot);

  static const char* const Modes[] = {"outline", "hatch on colour", "hatch see-through"};
  f.values = Format("pen %d, box %d wide, polygon %s", pen, bw, Modes[mode]);
  f.log = Format("pen=%d box=%d,%d,%d,%d,%06X invert=%d,%d,%d,%d line=320,%d,620,%d,%06X pixel=%d,%d,%06X", pen, bl,
                 bt, br, bb, fill, il, it, ir, ib, ly, ly, lineColour, px, py, dot);
}

}  // namespace

extern const Scene PrimitiveScene = {"primitives", "GDI primitives", "図形の描画", Draw};

}  // namespace tour
