// The end of every frame: the transition layer, the overlay page, the wait for
// the vertical blank and the copy of the back buffer to the window.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "om/display.h"
#include "om/shell.h"
#include "om/sprites.h"

TransitionStateRecord TransitionState;
OverlayStateRecord OverlayState;

namespace {

constexpr int32_t TileWidth = 64, TileHeight = 48;

// A 64-bit position or size back in int, held at the limits (off every surface there).
int32_t Held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// A float row or offset in int: NaN reads as 0, values beyond int are held at its limits.
int32_t HeldFloat(float v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
}

// A copy from the Screen object (object 1).
void Cover(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  omDraw::DrawOpaque(x, y, 1, left, top, right, bottom);
}

// x offset of kinds 3 and 4: a random shift within ±(N − s + 1). Once the step passes
// the band count the span turns negative and the remainder still shifts the row;
// only a span of exactly 0 would divide by zero.
int32_t Jitter(int32_t n, int32_t s) {
  // In 64 bits: the band count is the game's own field and may be anything.
  const int64_t span = 2 * (int64_t{n} - s) + 2;
  if (span == 0) return 0;
  return Held(std::rand() % span - (int64_t{n} - s + 1));
}

void TransitionLayer() {
  const int32_t s = TransitionState.Step, n = TransitionState.Bands;
  const int32_t w = ScreenState.ScreenWidth, h = ScreenState.ScreenHeight;
  const int32_t kind = TransitionState.Kind;
  // Kinds that divide by the band count need at least one band.
  if (kind >= 2 && kind <= 12 && n < 1) return;
  switch (kind) {
    case 0:
      for (int32_t tx = 0; tx < 10; ++tx)
        for (int32_t ty = 0; ty < 10; ++ty)
          omDraw::DrawKeyed(tx * TileWidth, ty * TileHeight, TransitionState.TileObject, (s - 1) * TileWidth, 0,
                            (s - 1) * TileWidth + TileWidth, TileHeight);
      break;
    case 1:
      for (int32_t y = 0; y < h; ++y)
        if (y % s != 0) Cover(0, y, 0, y, w, y + 1);
      break;
    case 2:
      for (int32_t y = 0; y < h; y += n) Cover(0, y, 0, y, w, y + s + 1);
      break;
    case 3:
      for (int32_t y = 0; y < h; ++y)
        if (y % s != 0) Cover(Jitter(n, s), y, 0, y, w, y + 1);
      break;
    case 4:
      for (int32_t y = 0; y < h; y += n) Cover(Jitter(n, s), y, 0, y, w, y + s + 1);
      break;
    case 5: Cover(0, (-h / n) * (n - s + 1), 0, 0, w, h); break;
    case 6: Cover(0, (h / n) * (n - s + 1), 0, 0, w, h); break;
    case 7: Cover((-w / n) * (n - s + 1), 0, 0, 0, w, h); break;
    case 8: Cover((w / n) * (n - s + 1), 0, 0, 0, w, h); break;
    case 9:
      Cover(0, ((-h / 2) / n) * (n - s + 1), 0, 0, w, h / 2);
      Cover(0, h / 2 + ((h / 2) / n) * (n - s + 1), 0, h / 2, w, h);
      break;
    case 10:
      Cover(((-w / 2) / n) * (n - s + 1), 0, 0, 0, w / 2, h);
      Cover(w / 2 + ((w / 2) / n) * (n - s + 1), 0, w / 2, 0, w, h);
      break;
    case 11: Cover(0, 0, 0, 0, (w / n) * s, h); break;
    case 12: Cover((w / n) * (n - s + 1), 0, (w / n) * (n - s + 1), 0, w, h); break;
    default: break;
  }
}

void OverlayLayer() {
  OverlayStateRecord& o = OverlayState;
  const float dt = FrameState.FrameSeconds;
  for (int32_t tx = 0; tx <= 10; ++tx)
    for (int32_t ty = 0; ty <= 10; ++ty)
      omDraw::DrawKeyed(Held(int64_t{tx} * TileWidth + HeldFloat(o.BackdropX)),
                        Held(int64_t{ty} * TileHeight + HeldFloat(o.BackdropY)), o.BackdropObject, 0, 0, TileWidth,
                        TileHeight);
  o.BackdropX -= dt * 10;
  o.BackdropY -= dt * 10;
  if (o.BackdropX <= -TileWidth) o.BackdropX += TileWidth;
  if (o.BackdropY <= -TileHeight) o.BackdropY += TileHeight;
  // ClipRect and the page height are the game's: the page's rectangle is summed in 64 bits.
  const int64_t w = int64_t{ClipRect.right} - ClipRect.left, h = int64_t{ClipRect.bottom} - ClipRect.top;
  const int32_t top = HeldFloat(o.ScrollY);
  omDraw::DrawKeyed(ClipRect.left, ClipRect.top, o.PageObject, 0, top, Held(w), Held(top + h));
  switch (o.ScrollKey) {
    case 38: o.ScrollY -= dt * 100; break;
    case 37: o.ScrollY -= dt * 300; break;
    case 40: o.ScrollY += dt * 100; break;
    case 39: o.ScrollY += dt * 300; break;
    default: break;
  }
  if (o.ScrollY < 0) o.ScrollY = 0;
  if (o.ScrollY > static_cast<float>(o.PageHeight - h)) o.ScrollY = static_cast<float>(o.PageHeight - h);
  if (!(o.ScrollY == o.ScrollY)) o.ScrollY = 0;  // a NaN frame time
}

}  // namespace

namespace omDraw {

void Present() {
  // After a shutdown inside the frame there is nothing left to show.
  if (!ScreenState.DirectDrawObject || !ScreenState.PrimarySurface || !ScreenState.BackBuffer) return;
  if (TransitionState.Step != 0) {
    TransitionLayer();
    TransitionState.Step += TransitionState.Direction;
    if ((TransitionState.Direction == -1 && TransitionState.Step < 1) ||
        (TransitionState.Direction == 1 && TransitionState.Step > 10)) {
      TransitionState.Step = 0;
      TransitionState.Direction = 0;
    }
  }
  if (OverlayState.Visible == 1) OverlayLayer();
  if (ScreenState.WaitVerticalBlank == 1)
    ScreenState.DirectDrawObject->WaitForVerticalBlank(win::DDWAITVB_BLOCKBEGIN, nullptr);
  const win::HRESULT hr = ScreenState.PrimarySurface->Blt(&ScreenState.PresentDestRect, ScreenState.BackBuffer,
                                                          &ScreenState.PresentSourceRect, win::DDBLT_WAIT, nullptr);
  if (hr == win::DDERR_SURFACELOST) RestoreObjects();
}

void BeginTransitionOut() {
  TransitionState.Step = 1;
  TransitionState.Direction = 1;
}

void BeginTransitionIn() {
  TransitionState.Step = 10;
  TransitionState.Direction = -1;
}

void SetWaitVerticalBlank(int32_t flag) { ScreenState.WaitVerticalBlank = flag; }

void ToggleOverlay() {
  if (OverlayState.Visible == 1) OverlayState.Visible = 0;
  else if (OverlayState.PageHeight != 0) OverlayState.Visible = 1;
}

}  // namespace omDraw
