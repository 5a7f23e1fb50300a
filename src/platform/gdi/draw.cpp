// GDI drawing into a device context's pixels: pixels, lines, rectangles,
// polygons, Bezier curves, inversion and stretched copies. No anti-aliasing;
// everything clips to the target.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "gdi/dc.h"

namespace plat::gdi {
namespace {

// Turns drawing calls on a device context into direct pixel writes, with colours first converted
// to the target's own format. Public calls check the DC through TargetOf or IsLiveDC before
// anything else, because the pen and brush lookups below dereference it unchecked. Strokes go
// through PenLine to a thin or wide rasteriser, while fills are cut into rows that BrushSpan clips
// and paints. MoveToEx and LineTo share the position stored in the DC, and only these two succeed
// on a live DC that has no valid target. Coordinates are widened to 64 bits or double before sums
// that could overflow, then clamped.
const PixelTarget* TargetOf(win::HDC dc) {
  if (!IsLiveDC(dc) || !dc->target.Valid()) return nullptr;
  return &dc->target;
}

// A handle that does not resolve to a pen falls back to the stock black pen, so callers get a
// usable reference without a null check.
const Pen& PenOf(win::HDC dc) {
  if (auto* p = static_cast<Pen*>(Lookup(dc->pen, win::GdiObject::Kind::Pen))) return *p;
  return *static_cast<Pen*>(Lookup(win::GetStockObject(win::BLACK_PEN), win::GdiObject::Kind::Pen));
}

const Brush& BrushOf(win::HDC dc) {
  if (auto* b = static_cast<Brush*>(Lookup(dc->brush, win::GdiObject::Kind::Brush))) return *b;
  return *static_cast<Brush*>(Lookup(win::GetStockObject(win::WHITE_BRUSH), win::GdiObject::Kind::Brush));
}

// Clips one pixel at a time, which lets ThinLine walk over points outside the target without
// checking them itself.
void Plot(const PixelTarget& t, int32_t x, int32_t y, uint32_t pixel) {
  if (x >= 0 && y >= 0 && x < t.width && y < t.height) t.Write(x, y, pixel);
}

// The 8 x 8 hatch patterns, aligned to the target's origin.
bool HatchBit(int32_t hatch, int32_t x, int32_t y) {
  // The mask repeats the pattern every 8 pixels, so x = 13 gives u = 5. Since the origin is the
  // target's and not the shape's, hatches of neighbouring shapes join without a seam.
  const int32_t u = x & 7, v = y & 7;
  switch (hatch) {
    case win::HS_HORIZONTAL: return v == 0;
    case win::HS_VERTICAL: return u == 0;
    case win::HS_FDIAGONAL: return u == v;
    // u + v is at most 14, so only a sum of exactly 7 matches, as at (2, 5): the diagonal running
    // up to the right.
    case win::HS_BDIAGONAL: return ((u + v) & 7) == 7;
    case win::HS_CROSS: return u == 0 || v == 0;
    default: return u == v || ((u + v) & 7) == 7;  // HS_DIAGCROSS
  }
}

// Fills one horizontal run [x0, x1) of row y with the DC's brush.
void BrushSpan(win::HDC dc, const PixelTarget& t, int32_t y, int32_t x0, int32_t x1) {
  const Brush& b = BrushOf(dc);
  if (b.style == win::BS_NULL || y < 0 || y >= t.height) return;
  // Callers may pass ends outside the row, and after this clip an empty or reversed run simply
  // skips the loop.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, t.width);
  const uint32_t fg = ColorToPixel(t.format, b.colour), bg = ColorToPixel(t.format, dc->bkColor);
  for (int32_t x = x0; x < x1; ++x) {
    // Gaps between hatch lines take the background colour only in OPAQUE mode; otherwise the
    // pixels there stay as they were.
    if (b.style != win::BS_HATCHED || HatchBit(b.hatch, x, y)) t.Write(x, y, fg);
    else if (dc->bkMode == win::OPAQUE) t.Write(x, y, bg);
  }
}

// Coordinates come from the caller anywhere in 32 bits: the line code works
// in 64 bits and hands on only what it has bounded by the target.
int32_t Held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A one-pixel line without its end point. A line longer than any target is
// first cut to the target (one pixel around it), so its time is bounded by
// the target, not by the numbers given.
void ThinLine(const PixelTarget& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t pixel) {
  constexpr int64_t Walked = int64_t{1} << 16;
  // Up to 65536 steps the line is walked whole and Plot drops what is outside; only longer lines
  // pay for the cut in floating point.
  if (std::max(std::abs(x1 - x0), std::abs(y1 - y0)) > Walked) {
    const double ax = static_cast<double>(x0), ay = static_cast<double>(y0);
    const double vx = static_cast<double>(x1 - x0), vy = static_cast<double>(y1 - y0);
    double from = 0.0, to = 1.0;
    // Each pair {p, q} states one side as p * u <= q, with u running from 0 to 1 along the line.
    // For a width of 640 and a line from x = -100000 to 100000, the left side gives u >= 0.499995
    // (x = -1) and the right side u <= 0.5032 (x = 640).
    const double bounds[4][2] = {{-vx, ax + 1.0}, {vx, t.width - ax}, {-vy, ay + 1.0}, {vy, t.height - ay}};
    for (const auto& [p, q] : bounds) {
      // A zero p means the line runs parallel to this side: it lies wholly outside when q is
      // negative, and otherwise the side sets no limit. This also avoids dividing by zero.
      if (p == 0.0) {
        if (q < 0.0) return;
        continue;
      }
      const double r = q / p;
      // A negative p means the line enters across this side, so it raises the start; a positive p
      // means it leaves there, so it lowers the end.
      if (p < 0.0) from = std::max(from, r);
      else to = std::min(to, r);
    }
    // The line leaves across one side before it has entered across another, so it misses the
    // target.
    if (from > to) return;
    // The cut ends lie on the line (rounded), one pixel outside the target at most.
    const int64_t cx0 = std::llround(ax + from * vx), cy0 = std::llround(ay + from * vy);
    if (to < 1.0) {
      x1 = std::llround(ax + to * vx);
      y1 = std::llround(ay + to * vy);
      Plot(t, Held(x1), Held(y1), pixel);  // the cut end is a point of the line, not its end
    }
    x0 = cx0;
    y0 = cy0;
  }
  // dy is kept negative so that one error term serves both axes and all directions. From (0, 0) to
  // (3, 1), err starts at 3 - 1 = 2 and the loop plots (0, 0), (1, 0) and (2, 1), then stops on
  // the end point without plotting it.
  const int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  // A line whose two ends coincide plots nothing.
  while (x0 != x1 || y0 != y1) {
    Plot(t, Held(x0), Held(y0), pixel);
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A wide line: every pixel whose centre lies within width / 2 of the segment (round caps).
void WideLine(const PixelTarget& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t width, uint32_t pixel) {
  const double r = width / 2.0;
  // Half the width rounded up, plus one spare pixel, so the scanned box cannot cut off the stroke:
  // width 5 gives a radius of 2.5 and a pad of 4. The box is then held to the target, which is why
  // the loop can write without Plot.
  const int64_t pad = (int64_t{width} + 1) / 2 + 1;
  const auto left = static_cast<int32_t>(std::max<int64_t>(0, std::min(x0, x1) - pad));
  const auto right = static_cast<int32_t>(std::min<int64_t>(t.width - 1, std::max(x0, x1) + pad));
  const auto top = static_cast<int32_t>(std::max<int64_t>(0, std::min(y0, y1) - pad));
  const auto bottom = static_cast<int32_t>(std::min<int64_t>(t.height - 1, std::max(y0, y1) + pad));
  const double ax = static_cast<double>(x0) + 0.5, ay = static_cast<double>(y0) + 0.5;
  const auto vx = static_cast<double>(x1 - x0), vy = static_cast<double>(y1 - y0);
  const double len2 = vx * vx + vy * vy;
  for (int32_t y = top; y <= bottom; ++y) {
    for (int32_t x = left; x <= right; ++x) {
      const double px = x + 0.5 - ax, py = y + 0.5 - ay;
      // The nearest point of the segment, as a fraction of its length. The clamp to 0..1 is what
      // rounds the caps, and a segment of zero length uses its start, giving a dot instead of a
      // division by zero.
      const double u = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
      const double ex = px - u * vx, ey = py - u * vy;
      if (ex * ex + ey * ey < r * r) t.Write(x, y, pixel);
    }
  }
}

void PenLine(win::HDC dc, const PixelTarget& t, win::POINT a, win::POINT b) {
  const Pen& p = PenOf(dc);
  if (p.style == win::PS_NULL) return;
  const uint32_t pixel = ColorToPixel(t.format, p.colour);
  if (p.width <= 1) ThinLine(t, a.x, a.y, b.x, b.y, pixel);
  else WideLine(t, a.x, a.y, b.x, b.y, p.width, pixel);
}

// Even-odd (or non-zero) fill of a closed outline, sampled at pixel centres.
void FillOutline(win::HDC dc, const PixelTarget& t, const std::vector<win::POINT>& pts) {
  // Fewer than three points enclose no area; the null brush is tested here to save computing
  // crossings that BrushSpan would ignore.
  if (pts.size() < 3 || BrushOf(dc).style == win::BS_NULL) return;
  int32_t top = pts[0].y, bottom = pts[0].y;
  for (const auto& p : pts) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // Limiting the rows to the target keeps the work bounded for outlines with far-off points.
  top = std::max(top, 0);
  bottom = std::min(bottom, t.height);
  std::vector<std::pair<double, int32_t>> cross;
  for (int32_t y = top; y < bottom; ++y) {
    const double cy = y + 0.5;
    cross.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const win::POINT a = pts[i], b = pts[(i + 1) % pts.size()];
      // A horizontal edge crosses no row centre, and the slope below would divide by zero on it.
      if (a.y == b.y) continue;
      const bool down = a.y < b.y;
      const double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
      // Half-open, so an edge from y = 2 to y = 5 counts for rows 2, 3 and 4, and edges that meet
      // at a vertex do not both count in one row.
      if (cy < y0 || cy >= y1) continue;
      const double x = a.x + (cy - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
      cross.emplace_back(x, down ? 1 : -1);
    }
    // The spans below run between neighbouring crossings, so these must be in order from left to
    // right.
    std::sort(cross.begin(), cross.end());
    int32_t winding = 0;
    for (size_t i = 0; i + 1 < cross.size(); ++i) {
      winding += cross[i].second;
      // Two nested squares drawn in the same direction give windings of 1, 2, 1 across a middle
      // row, so WINDING fills them solid; the even-odd rule skips the second gap and leaves a
      // hole.
      const bool inside = dc->polyFillMode == win::WINDING ? winding != 0 : (i % 2) == 0;
      if (!inside) continue;
      // Held to the row before the conversion: a crossing may lie far beyond int.
      const auto column = [&](double x) {
        // Finds the first column whose centre is at or right of the crossing: 2.3 gives 2 and 2.6
        // gives 3. Used for both ends of [x0, x1), it lets shapes sharing an edge meet without gap
        // or overlap.
        return static_cast<int32_t>(std::clamp(std::ceil(x - 0.5), -1.0, static_cast<double>(t.width) + 1.0));
      };
      const int32_t x0 = column(cross[i].first), x1 = column(cross[i + 1].first);
      BrushSpan(dc, t, y, x0, x1);
    }
  }
}

}  // namespace
}  // namespace plat::gdi

namespace win {

using plat::gdi::TargetOf;

COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour) {
  const plat::PixelTarget* t = TargetOf(dc);
  if (!t || x < 0 || y < 0 || x >= t->width || y >= t->height) return CLR_INVALID;
  const uint32_t pixel = plat::ColorToPixel(t->format, colour);
  t->Write(x, y, pixel);
  // Returns the colour as the target holds it, which can differ from the one asked for when the
  // format has fewer bits per channel.
  return plat::PixelToColor(t->format, pixel);
}

COLORREF GetPixel(HDC dc, int32_t x, int32_t y) {
  const plat::PixelTarget* t = TargetOf(dc);
  if (!t || x < 0 || y < 0 || x >= t->width || y >= t->height) return CLR_INVALID;
  return plat::PixelToColor(t->format, t->Read(x, y));
}

BOOL MoveToEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
  if (!plat::gdi::IsLiveDC(dc)) return FALSE;
  if (previous) *previous = dc->position;
  dc->position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int32_t x, int32_t y) {
  if (!plat::gdi::IsLiveDC(dc)) return FALSE;
  if (const plat::PixelTarget* t = TargetOf(dc)) plat::gdi::PenLine(dc, *t, dc->position, {x, y});
  // The position moves even when nothing could be drawn. As a thin line leaves out its end point,
  // the next LineTo plots the shared corner once.
  dc->position = {x, y};
  return TRUE;
}

BOOL Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const plat::PixelTarget* t = TargetOf(dc);
  if (!t) return FALSE;
  // Corners may come in either order; after the swaps the right and bottom edges are exclusive.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const plat::gdi::Pen& pen = plat::gdi::PenOf(dc);
  const int32_t w = pen.style == PS_NULL ? 0 : pen.width;
  // With left = 10, right = 20 and w = 2, the brush fills columns 12 to 17 and the pen takes 10,
  // 11, 18 and 19. If the pen is wider than half the rectangle, the inner edges cross over and the
  // pen covers everything.
  const int32_t innerL = plat::gdi::Held(int64_t{left} + w), innerT = plat::gdi::Held(int64_t{top} + w);
  const int32_t innerR = plat::gdi::Held(int64_t{right} - w), innerB = plat::gdi::Held(int64_t{bottom} - w);
  for (int32_t y = std::max(innerT, 0); y < std::min(innerB, t->height); ++y)
    plat::gdi::BrushSpan(dc, *t, y, innerL, innerR);
  if (w == 0) return TRUE;
  const uint32_t pixel = plat::ColorToPixel(t->format, pen.colour);
  for (int32_t y = std::max(top, 0); y < std::min(bottom, t->height); ++y) {
    const bool edgeRow = y < innerT || y >= innerB;
    for (int32_t x = std::max(left, 0); x < std::min(right, t->width); ++x)
      if (edgeRow || x < innerL || x >= innerR) t->Write(x, y, pixel);
  }
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int32_t count) {
  const plat::PixelTarget* t = TargetOf(dc);
  if (!t || !points || count < 2) return FALSE;
  const std::vector<POINT> pts(points, points + count);
  // The fill comes first so that the outline lies on top of it. Two points are accepted, but they
  // get only the outline.
  plat::gdi::FillOutline(dc, *t, pts);
  // The modulo closes the shape. Each edge starts on the point that the edge before it left out,
  // so thin outlines have no missing corners.
  for (int32_t i = 0; i < count; ++i) plat::gdi::PenLine(dc, *t, pts[i], pts[(i + 1) % count]);
  return TRUE;
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count) {
  const plat::PixelTarget* t = TargetOf(dc);
  // One start point plus three for each curve: 4, 7, 10 and so on. The end of one curve is the
  // start of the next, hence the step of 3 below.
  if (!t || !points || count < 4 || (count - 1) % 3 != 0) return FALSE;
  constexpr int32_t Steps = 32;
  for (DWORD s = 0; s + 3 < count; s += 3) {
    const POINT p0 = points[s], p1 = points[s + 1], p2 = points[s + 2], p3 = points[s + 3];
    POINT last = p0;
    for (int32_t i = 1; i <= Steps; ++i) {
      const double u = static_cast<double>(i) / Steps, v = 1.0 - u;
      // Cubic Bernstein weights; halfway along they are 1/8, 3/8, 3/8 and 1/8. At the last step u
      // is exactly 1, so the curve ends on p3 and the next one joins it.
      const double x = v * v * v * p0.x + 3 * v * v * u * p1.x + 3 * v * u * u * p2.x + u * u * u * p3.x;
      const double y = v * v * v * p0.y + 3 * v * v * u * p1.y + 3 * v * u * u * p2.y + u * u * u * p3.y;
      const POINT next{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
      // Steps that round to the same pixel are skipped, so a curve whose points all coincide draws
      // nothing, even with a wide pen.
      if (next != last) plat::gdi::PenLine(dc, *t, last, next);
      last = next;
    }
  }
  return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  const plat::PixelTarget* t = TargetOf(dc);
  if (!t || !rect) return FALSE;
  // Only the channel bits are flipped, and bits outside them are cleared. With 16 channel bits,
  // 0x1234 becomes 0xEDCB, and a second call brings the channels back.
  const uint32_t all = t->format.red | t->format.green | t->format.blue;
  for (int32_t y = std::max(rect->top, 0); y < std::min(rect->bottom, t->height); ++y)
    for (int32_t x = std::max(rect->left, 0); x < std::min(rect->right, t->width); ++x)
      t->Write(x, y, (t->Read(x, y) ^ all) & all);
  return TRUE;
}

BOOL StretchBlt(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh, DWORD rop) {
  const plat::PixelTarget* d = TargetOf(dest);
  const plat::PixelTarget* s = TargetOf(source);
  // Only a plain copy is supported. Refusing zero sizes also protects the divisions by ah and aw
  // below; negative sizes are allowed and mirror the picture.
  if (!d || !s || rop != SRCCOPY || w == 0 || h == 0 || sw == 0 || sh == 0) return FALSE;
  const bool same = d->format == s->format;
  // In 64 bits, and only the steps that land on the destination: sizes and
  // positions may be anywhere in 32 bits.
  const int64_t aw = std::abs(int64_t{w}), ah = std::abs(int64_t{h});
  const int64_t asw = std::abs(int64_t{sw}), ash = std::abs(int64_t{sh});
  // Step k lands at (forward) from + k, or from - 1 - k; the steps inside [0, size).
  const auto steps = [](int64_t from, bool forward, int64_t count, int64_t size) {
    // For x = 100, a width of -300 and a target 80 wide, the steps run from 20 to 99 and land on
    // columns 79 down to 0. When nothing lands on the target, the range is empty.
    const int64_t lo = forward ? -from : from - size, hi = forward ? size - from : from;
    return std::pair{std::max<int64_t>(0, lo), std::min(count, hi)};
  };
  const auto [j0, j1] = steps(y, h > 0, ah, d->height);
  const auto [i0, i1] = steps(x, w > 0, aw, d->width);
  for (int64_t j = j0; j < j1; ++j) {
    const int64_t dy = h > 0 ? y + j : y - 1 - j;
    // Picks the source row by rounding down, without blending: 3 rows stretched to 6 give 0, 0, 1,
    // 1, 2, 2, and 6 shrunk to 3 give 0, 2, 4.
    const int64_t srow = j * ash / ah;
    const int64_t syy = sh > 0 ? sy + srow : sy - 1 - srow;
    // Where the source has no such row, the destination keeps its old pixels.
    if (syy < 0 || syy >= s->height) continue;
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t dx = w > 0 ? x + i : x - 1 - i;
      const int64_t scol = i * asw / aw;
      const int64_t sxx = sw > 0 ? sx + scol : sx - 1 - scol;
      if (sxx < 0 || sxx >= s->width) continue;
      const uint32_t v = s->Read(static_cast<int32_t>(sxx), static_cast<int32_t>(syy));
      d->Write(static_cast<int32_t>(dx), static_cast<int32_t>(dy),
               same ? v : plat::ColorToPixel(d->format, plat::PixelToColor(s->format, v)));
    }
  }
  return TRUE;
}

BOOL BitBlt(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy, DWORD rop) {
  // Equal sizes on both sides make the scaling one to one, and a negative size reverses source and
  // destination alike, so the picture is not mirrored.
  return StretchBlt(dest, x, y, w, h, source, sx, sy, w, h, rop);
}

}  // namespace win
