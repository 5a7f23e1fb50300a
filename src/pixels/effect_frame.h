// The frame every pixel effect runs in: clip against ClipRect, lock the source
// object and the back buffer, walk the rectangle row by row, skip source pixels
// of value 0, unlock. The pieces are separate so that effects with argument
// shapes of their own (rotation, tunnel, back-buffer filters) share the same
// clipping and lock discipline; `RunEffect` is the whole frame for a per-pixel rule.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "om/display.h"
#include "om/sprites.h"
#include "pixels/clip_rect.h"
#include "pixels/object_surface.h"
#include "plat/vector_clones.h"

namespace pixels {

// A destination position and the source rectangle that lands there, and the
// clip every effect shares with the blits.
using EffectArea = ClipArea;
inline bool ClipEffect(EffectArea& a) { return ClipToClipRect(a); }

// One locked 16-bit surface: its pixels, row length in pixels and size.
struct LockedPixels {
  uint16_t* pixels = nullptr;
  int32_t row = 0;  // lPitch / 2
  int32_t width = 0, height = 0;

  uint16_t* At(int32_t x, int32_t y) const { return pixels + static_cast<std::ptrdiff_t>(y) * row + x; }
  // Whether the w × h rectangle at (x, y) lies inside the surface.
  bool Holds(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && static_cast<int64_t>(x) + w <= width &&
           static_cast<int64_t>(y) + h <= height;
  }
};

// The clip against a locked surface's own edges, the same rule as ClipRect's:
// a ClipRect reaching past the back buffer still draws the part inside it.
inline bool ClipToBuffer(EffectArea& a, const LockedPixels& surface) {
  return ClipToRect(a, 0, 0, surface.width, surface.height);
}

// Locks a surface for the life of the object (whole surface, DDLOCK_WAIT) and
// unlocks it with the pointer the lock returned.
class SurfaceLock {
 public:
  explicit SurfaceLock(win::IDirectDrawSurface* surface) : surface_(surface) {
    if (!surface_) return;
    win::DDSURFACEDESC desc;
    if (surface_->Lock(nullptr, &desc, win::DDLOCK_WAIT, nullptr) != win::DD_OK) {
      surface_ = nullptr;
      return;
    }
    data_ = desc.lpSurface;
    pixels_.pixels = static_cast<uint16_t*>(desc.lpSurface);
    pixels_.row = desc.lPitch / 2;
    pixels_.width = static_cast<int32_t>(desc.dwWidth);
    pixels_.height = static_cast<int32_t>(desc.dwHeight);
  }
  ~SurfaceLock() {
    if (surface_) surface_->Unlock(data_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

  bool Locked() const { return surface_ != nullptr; }
  const LockedPixels& Pixels() const { return pixels_; }

 private:
  win::IDirectDrawSurface* surface_;
  void* data_ = nullptr;
  LockedPixels pixels_;
};

// The source object and the back buffer locked in the frame's order: the
// source first; if the back buffer fails the source is unlocked again.
// Destruction unlocks the source, then the back buffer.
class EffectLocks {
 public:
  explicit EffectLocks(int32_t object) : source_(SurfaceOf(object)) {
    if (source_.Locked()) dest_.emplace(ScreenState.BackBuffer);
  }
  bool Locked() const { return source_.Locked() && dest_ && dest_->Locked(); }
  const LockedPixels& Source() const { return source_.Pixels(); }
  const LockedPixels& Dest() const { return dest_->Pixels(); }

 private:
  // Declared destination first so that the source is unlocked first.
  std::optional<SurfaceLock> dest_;
  SurfaceLock source_;
};

// Pixels a row is walked in at a time: a fixed count, which even the cheapest
// vectoriser (-O2) turns into vector code; the rest of the row goes one by one.
constexpr size_t SelectBlock = 32;

// n pixels of the select below (N of them when N is not 0), columns from col.
template <size_t N, typename Rule>
[[gnu::always_inline]] inline void SelectPixels(const uint16_t* __restrict s, uint16_t* __restrict d, size_t n,
                                                size_t col, Rule& rule) {
  for (size_t k = 0; k < (N != 0 ? N : n); ++k) {
    const uint16_t p = s[k], q = d[k];
    uint16_t r;
    if constexpr (std::is_invocable_v<Rule&, uint16_t, uint16_t, size_t>)
      r = static_cast<uint16_t>(rule(p, q, col + k));
    else
      r = static_cast<uint16_t>(rule(p, q));
    // A mask rather than ?: so that a floating-point rule is not moved under a
    // branch (it might trap there), which would keep the loop scalar.
    const auto shows = static_cast<uint16_t>(-static_cast<int32_t>(p != 0));
    d[k] = static_cast<uint16_t>((r & shows) | (q & ~shows));
  }
}

// body(i) for i = 0 .. n - 1, in blocks of SelectBlock: for the loops of
// effects that fill rows of their own (sums, averages) before the select.
template <typename Body>
[[gnu::always_inline]] inline void InBlocks(int32_t n, Body&& body) {
  int32_t i = 0;
  for (; i + static_cast<int32_t>(SelectBlock) <= n; i += SelectBlock)
    for (int32_t k = 0; k < static_cast<int32_t>(SelectBlock); ++k) body(i + k);
  for (; i < n; ++i) body(i);
}

// The one per-pixel select of every effect: d[i] = rule(s[i], d[i]) where
// s[i] is not 0, d[i] unchanged where it is, without a branch. A rule that also
// takes the column gets it as a third argument, a size_t (for rules that vary
// along the row; a 64-bit index lets the compiler see that columns are consecutive).
template <typename Rule>
[[gnu::always_inline]] inline void SelectRow(const uint16_t* __restrict s, uint16_t* __restrict d, int32_t w,
                                             Rule&& rule) {
  const auto n = static_cast<size_t>(w > 0 ? w : 0);
  size_t col = 0;
  for (; col + SelectBlock <= n; col += SelectBlock) SelectPixels<SelectBlock>(s + col, d + col, SelectBlock, col, rule);
  SelectPixels<0>(s + col, d + col, n - col, col, rule);
}

// SelectRow compiled for the machine's widest vectors (chosen once at load):
// the row loop of every per-pixel effect.
template <typename Rule>
OM_WIDE_CLONES void SelectRowWide(const uint16_t* __restrict s, uint16_t* __restrict d, int32_t w, Rule rule) {
  SelectRow(s, d, w, rule);
}

// The clipped and locked area of one call, for effects that look beyond the
// pixel they write: neighbours inside the rectangle, or (the glow) the back
// buffer around it. Rows are counted from 0 at the clipped rectangle's top.
struct EffectRows {
  EffectArea area;       // after clipping: x, y on the back buffer, sx, sy in the source, w, h
  LockedPixels source;   // the whole locked source surface
  LockedPixels dest;     // the whole locked back buffer
  const uint16_t* SourceRow(int32_t j) const { return source.At(area.sx, area.sy + j); }
  uint16_t* DestRow(int32_t j) const { return dest.At(area.x, area.y + j); }
};

// The frame walking rows: `rule(rows, j)` is called for j = 0 .. h - 1 in
// order and draws row j itself (through SelectRow where it writes per pixel).
// Returns 1 when the effect ran or had nothing to draw, 0 when a lock failed.
template <typename RowRule>
int32_t RunRowEffect(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                     RowRule&& rule) {
  EffectArea a = AreaOf(x, y, sx1, sy1, sx2, sy2);
  if (!ClipEffect(a)) return 1;
  EffectLocks locks(object);
  if (!locks.Locked()) return 0;
  if (!ClipToBuffer(a, locks.Dest())) return 1;
  const EffectRows rows{a, locks.Source(), locks.Dest()};
  // The frame trusts the caller's rectangles; the source's own bounds keep the walk inside memory.
  if (!rows.source.Holds(a.sx, a.sy, a.w, a.h)) return 1;
  for (int32_t j = 0; j < a.h; ++j) rule(rows, j);
  return 1;
}

// The whole frame for a per-pixel rule: `rule(source, destination)` returns the
// new destination pixel. The frame keeps it only where the source is not 0,
// without a branch, so the inner loop stays a vector loop.
// Returns 1 when the effect ran or had nothing to draw, 0 when a lock failed.
template <typename Rule>
int32_t RunEffect(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                  Rule rule) {
  return RunRowEffect(x, y, object, sx1, sy1, sx2, sy2, [&](const EffectRows& rows, int32_t j) {
    SelectRowWide(rows.SourceRow(j), rows.DestRow(j), rows.area.w, rule);
  });
}

// Where the 16-bit effects are defined: a 5-6-5 or 5-5-5 back buffer with blue
// at bit 0 (what the tables and the channel arithmetic assume).
inline bool SixteenBitScreen() {
  const ScreenStateRecord& s = ScreenState;
  const bool rgb565 = s.RedShift == 11 && s.GreenShift == 5 && s.BlueShift == 0 && s.RedMax == 31 &&
                      s.GreenMax == 63 && s.BlueMax == 31;
  const bool rgb555 = s.RedShift == 10 && s.GreenShift == 5 && s.BlueShift == 0 && s.RedMax == 31 &&
                      s.GreenMax == 31 && s.BlueMax == 31;
  return rgb565 || rgb555;
}

// The frame's row walk for a source read in either direction: source columns
// step by ColStep (+1 or -1) and source rows by `sourceRow` words, so a
// mirrored copy keeps the same select of the new pixel where the source is not 0.
template <int32_t ColStep, typename Rule>
void WalkRows(const uint16_t* s, std::ptrdiff_t sourceRow, uint16_t* d, std::ptrdiff_t destRow, uint32_t w,
              uint32_t h, Rule rule) {
  for (uint32_t row = 0; row < h; ++row) {
    for (uint32_t col = 0; col < w; ++col) {
      const uint16_t p = s[static_cast<std::ptrdiff_t>(col) * ColStep], q = d[col];
      const uint16_t r = static_cast<uint16_t>(rule(p, q));
      d[col] = p != 0 ? r : q;
    }
    s += sourceRow;
    d += destRow;
  }
}

}  // namespace pixels
