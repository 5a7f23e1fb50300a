// Clipped blits onto the back buffer or another object, fills and the tint.
#include <algorithm>
#include <cstddef>

#include "om/display.h"
#include "om/sprites.h"
#include "pixels/clip_rect.h"
#include "pixels/object_surface.h"

// Copies object rectangles between DirectDraw surfaces, fills rectangles with one pixel value and
// mixes a colour half and half into the back buffer. The draw calls differ only in target and
// flags and meet in ClippedBlit, which trims before it blits. The clears, frames and fills meet in
// Fill, which does not consult this rectangle. The tint trims against it directly, so while it is
// all zero no pixel is tinted.
win::RECT ClipRect{};

namespace {

// BltFast does no clipping of its own, so the area is trimmed first. A fully clipped draw returns
// DD_OK, which callers cannot tell from a drawn one.
win::HRESULT ClippedBlit(win::IDirectDrawSurface* dest, int32_t x, int32_t y, int32_t object, int32_t l, int32_t t,
                         int32_t r, int32_t b, win::DWORD flags) {
  win::IDirectDrawSurface* source = pixels::SurfaceOf(object);
  if (!dest || !source) return win::DDERR_INVALIDOBJECT;
  pixels::ClipArea a = pixels::AreaOf(x, y, l, t, r, b);
  // Nothing to draw: the rectangle turned inside out.
  if (!pixels::ClipToClipRect(a)) return win::DD_OK;
  // Right and bottom are exclusive: sx 8 with w 16 gives 8 to 24.
  const win::RECT source_rect{a.sx, a.sy, a.sx + a.w, a.sy + a.h};
  const win::HRESULT hr = dest->BltFast(static_cast<win::DWORD>(a.x), static_cast<win::DWORD>(a.y), source, &source_rect,
                                        flags);
  // The blit is not repeated after a restore; the caller gets the restore's result instead.
  if (hr == win::DDERR_SURFACELOST) return omDraw::RestoreObjects();
  return hr;
}

// The value is a raw pixel in the target's own format, and right and bottom are exclusive.
win::HRESULT Fill(win::IDirectDrawSurface* target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  uint32_t value) {
  if (!target) return win::DDERR_INVALIDOBJECT;
  const win::RECT rect{left, top, right, bottom};
  win::DDBLTFX fx;
  fx.dwFillColor = value;
  return target->Blt(&rect, nullptr, nullptr, win::DDBLT_COLORFILL | win::DDBLT_WAIT, &fx);
}

}  // namespace

namespace omDraw {

void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) { ClipRect = {left, top, right, bottom}; }

win::HRESULT DrawKeyed(int32_t x, int32_t y, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  return ClippedBlit(ScreenState.BackBuffer, x, y, object, l, t, r, b, win::DDBLTFAST_SRCCOLORKEY | win::DDBLTFAST_WAIT);
}

win::HRESULT DrawOpaque(int32_t x, int32_t y, int32_t object, int32_t l, int32_t t, int32_t r, int32_t b) {
  return ClippedBlit(ScreenState.BackBuffer, x, y, object, l, t, r, b, win::DDBLTFAST_WAIT);
}

win::HRESULT DrawKeyedToObject(int32_t destination, int32_t x, int32_t y, int32_t object, int32_t l, int32_t t,
                               int32_t r, int32_t b) {
  // A destination without a surface needs no check here, as ClippedBlit turns null into
  // DDERR_INVALIDOBJECT.
  return ClippedBlit(pixels::SurfaceOf(destination), x, y, object, l, t, r, b,
                     win::DDBLTFAST_SRCCOLORKEY | win::DDBLTFAST_WAIT);
}

win::HRESULT DrawOpaqueToObject(int32_t destination, int32_t x, int32_t y, int32_t object, int32_t l, int32_t t,
                                int32_t r, int32_t b) {
  return ClippedBlit(pixels::SurfaceOf(destination), x, y, object, l, t, r, b, win::DDBLTFAST_WAIT);
}

win::HRESULT ClearScreen() {
  return Fill(ScreenState.BackBuffer, 0, 0, ScreenState.ScreenWidth, ScreenState.ScreenHeight, 0);
}

win::HRESULT ClearObject(int32_t object) {
  win::IDirectDrawSurface* s = pixels::SurfaceOf(object);
  // Fill tests for null too, but this return has to come before object is used as an index into
  // DrawObjectTable.
  if (!s) return win::DDERR_INVALIDOBJECT;
  return Fill(s, 0, 0, DrawObjectTable[object].width, DrawObjectTable[object].height, 0);
}

win::HRESULT ClearRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Fill(ScreenState.BackBuffer, left, top, right, bottom, 0);
}

// The edges lie inside the rectangle: 10, 20, 50, 40 fills rows 20 and 39 and columns 10 and 49.
// Only the right edge's result is returned.
win::HRESULT FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  win::IDirectDrawSurface* s = ScreenState.BackBuffer;
  // The one-pixel edges in 64 bits, held at the limits: an edge at INT_MIN or
  // INT_MAX lies off every surface either way.
  const auto held = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  Fill(s, left, top, right, held(int64_t{top} + 1), 0);
  Fill(s, left, held(int64_t{bottom} - 1), right, bottom, 0);
  Fill(s, left, top, held(int64_t{left} + 1), bottom, 0);
  return Fill(s, held(int64_t{right} - 1), top, right, bottom, 0);
}

win::HRESULT FillScreenWhite() {
  return Fill(ScreenState.BackBuffer, 0, 0, ScreenState.ScreenWidth, ScreenState.ScreenHeight, ScreenState.WhitePixel);
}

win::HRESULT FillRectWhite(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Fill(ScreenState.BackBuffer, left, top, right, bottom, ScreenState.WhitePixel);
}

win::HRESULT FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t value) {
  return Fill(ScreenState.BackBuffer, left, top, right, bottom, value);
}

// Returns 0 only when there is no back buffer or the lock fails; an empty area or a depth other
// than 16 bits returns 1 with nothing changed.
int32_t TintRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour) {
  right = std::min(right, ClipRect.right);
  bottom = std::min(bottom, ClipRect.bottom);
  left = std::max(left, ClipRect.left);
  top = std::max(top, ClipRect.top);
  // Equal edges pass this test and simply give loops that run zero times.
  if (right < left || bottom < top) return 1;
  win::IDirectDrawSurface* s = ScreenState.BackBuffer;
  if (!s) return 0;
  win::DDSURFACEDESC desc;
  if (s->Lock(nullptr, &desc, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return 0;
  // The clip rectangle is the caller's; the surface bounds keep the writes inside the memory.
  right = std::min<int32_t>(right, static_cast<int32_t>(desc.dwWidth));
  bottom = std::min<int32_t>(bottom, static_cast<int32_t>(desc.dwHeight));
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (desc.ddpfPixelFormat.dwRGBBitCount == 16) {
    const uint16_t mask = static_cast<uint16_t>(ScreenState.HalfMask);
    // Masking after the shift is meant to drop the bit each channel pushes into its lower
    // neighbour. Two halved 5-bit values then add without a carry: 20 under 31 becomes 10 + 15 =
    // 25.
    const uint16_t half = static_cast<uint16_t>((colour >> 1) & mask);
    // The pitch is in bytes and may exceed the visible width, so rows are stepped by it in 16-bit
    // words.
    const int32_t rowWords = desc.lPitch / 2;
    auto* base = static_cast<uint16_t*>(desc.lpSurface);
    for (int32_t y = top; y < bottom; ++y) {
      uint16_t* row = base + static_cast<std::ptrdiff_t>(y) * rowWords;
      for (int32_t x = left; x < right; ++x) row[x] = static_cast<uint16_t>(((row[x] >> 1) & mask) + half);
    }
  }
  // Reached at every depth, because the lock is held even when no pixel was touched.
  s->Unlock(desc.lpSurface);
  return 1;
}

}  // namespace omDraw
