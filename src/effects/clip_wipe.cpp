// Clip wipes: scene transitions made by moving the edges of ClipRect frame by
// frame. Edges move in 64-bit arithmetic and are stored saturated, so a clip
// rectangle set without checks cannot make an edge overflow.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "om/effects.h"
#include "om/shell.h"
#include "om/sprites.h"

int32_t WipeState = 0;
win::RECT WipeRect{};
int32_t WipeClosing = 0;
int32_t WipeKind = 0;
float WipeSpeed = 0.0f;
int32_t WipeBand = 0;
int32_t WipeOpened = 0;
int32_t WipeClosed = 0;

namespace {

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The saved rectangle's middle and the band's half, from integer divisions
// truncating toward zero. The band is held to the rectangle's own size so the
// narrowed band never reaches outside the saved rectangle.
struct WipeFrame {
  int64_t left, top, right, bottom;
  int64_t midX, midY, halfX, halfY;
};

WipeFrame Frame() {
  WipeFrame f{WipeRect.left, WipeRect.top, WipeRect.right, WipeRect.bottom, 0, 0, 0, 0};
  f.midX = (f.right - f.left) / 2 + f.left;
  f.midY = (f.bottom - f.top) / 2 + f.top;
  const int64_t band = std::max<int64_t>(WipeBand, 0);
  f.halfX = std::min(band, std::max<int64_t>(f.right - f.left, 0)) / 2;
  f.halfY = std::min(band, std::max<int64_t>(f.bottom - f.top, 0)) / 2;
  return f;
}

// Pixels one frame moves an edge: trunc(FrameSeconds × speed) + 1, held below
// 2^30 so that the conversion and the edge sums stay in range.
int64_t StepPixels() {
  const float moved = FrameState.FrameSeconds * WipeSpeed;
  if (!(moved >= 0.0f)) return 1;  // a negative or NaN product (a negative frame time) moves one pixel
  if (moved >= 1073741824.0f) return int64_t{1} << 30;
  return static_cast<int64_t>(std::trunc(moved)) + 1;
}

// The clip rectangle as 64-bit edges, written back saturated.
struct Edges {
  int64_t left, top, right, bottom;
};
Edges Clip() { return {ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom}; }
void Store(const Edges& e) {
  ClipRect = {Saturate(e.left), Saturate(e.top), Saturate(e.right), Saturate(e.bottom)};
}

void CollapseForOpening(int32_t kind) {
  const WipeFrame f = Frame();
  Edges e = Clip();
  switch (kind) {
    case 1: e.top = f.bottom; break;
    case 2: e.bottom = f.top; break;
    case 3: e.left = f.right; break;
    case 4: e.right = f.left; break;
    case 5: e.top = e.bottom = f.midY; break;
    case 6: e.left = e.right = f.midX; break;
    case 7:
      e.left = e.right = f.midX;
      e.top = e.bottom = f.midY;
      break;
    case 8:
      e.left = f.midX - f.halfX;
      e.right = f.midX + f.halfX;
      e.top = e.bottom = f.midY;
      break;
    case 9:
      e.top = f.midY - f.halfY;
      e.bottom = f.midY + f.halfY;
      e.left = e.right = f.midX;
      break;
    default: break;
  }
  Store(e);
}

bool AtRect(const Edges& e, const WipeFrame& f) {
  return e.left == f.left && e.top == f.top && e.right == f.right && e.bottom == f.bottom;
}

// Top and bottom out by d, both back to the saved rectangle once either reaches it.
void OpenVertical(Edges& e, const WipeFrame& f, int64_t d) {
  e.top -= d;
  e.bottom += d;
  if (e.top <= f.top || e.bottom >= f.bottom) {
    e.top = f.top;
    e.bottom = f.bottom;
  }
}
void OpenHorizontal(Edges& e, const WipeFrame& f, int64_t d) {
  e.left -= d;
  e.right += d;
  if (e.left <= f.left || e.right >= f.right) {
    e.left = f.left;
    e.right = f.right;
  }
}

// True when the opening wipe completed with this step.
bool StepOpening(int32_t kind, int64_t d) {
  const WipeFrame f = Frame();
  Edges e = Clip();
  bool done = false;
  switch (kind) {
    case 1:
      e.top -= d;
      if (e.top <= f.top) e.top = f.top, done = true;
      break;
    case 2:
      e.bottom += d;
      if (e.bottom >= f.bottom) e.bottom = f.bottom, done = true;
      break;
    case 3:
      e.left -= d;
      if (e.left <= f.left) e.left = f.left, done = true;
      break;
    case 4:
      e.right += d;
      if (e.right >= f.right) e.right = f.right, done = true;
      break;
    case 5:
      OpenVertical(e, f, d);
      done = e.top == f.top && e.bottom == f.bottom;
      break;
    case 6:
      OpenHorizontal(e, f, d);
      done = e.left == f.left && e.right == f.right;
      break;
    case 7:
      OpenHorizontal(e, f, d);
      OpenVertical(e, f, d);
      done = AtRect(e, f);
      break;
    case 8:
      if (e.top == f.top && e.bottom == f.bottom) OpenHorizontal(e, f, d);
      else OpenVertical(e, f, d);
      done = AtRect(e, f);
      break;
    case 9:
      if (e.left == f.left && e.right == f.right) OpenVertical(e, f, d);
      else OpenHorizontal(e, f, d);
      done = AtRect(e, f);
      break;
    default: break;  // a kind no step moves: only a scene change or CloseWipe ends it
  }
  Store(e);
  return done;
}

// True when the closing wipe completed with this step.
bool StepClosing(int32_t kind, int64_t d) {
  const WipeFrame f = Frame();
  Edges e = Clip();
  bool done = false;
  switch (kind) {
    case 1:
      e.top += d;
      done = e.top >= f.bottom;
      break;
    case 2:
      e.bottom -= d;
      done = e.bottom <= f.top;
      break;
    case 3:
      e.left += d;
      done = e.left >= f.right;
      break;
    case 4:
      e.right -= d;
      done = e.right <= f.left;
      break;
    case 5:
      e.top += d;
      e.bottom -= d;
      done = e.bottom <= e.top;
      break;
    case 6:
      e.left += d;
      e.right -= d;
      done = e.right <= e.left;
      break;
    case 7:
      e.left += d;
      e.right -= d;
      e.top += d;
      e.bottom -= d;
      if (e.right <= e.left) e.left = e.right = f.midX;
      if (e.bottom <= e.top) e.top = e.bottom = f.midY;
      done = e.left == e.right && e.top == e.bottom;
      break;
    case 8:
      if (e.left == f.midX - f.halfX || e.right == f.midX + f.halfX) {
        e.top += d;
        e.bottom -= d;
        done = e.bottom <= e.top;
      } else {
        e.left += d;
        e.right -= d;
        if (e.left >= f.midX - f.halfX || e.right <= f.midX + f.halfX) {
          e.left = f.midX - f.halfX;
          e.right = f.midX + f.halfX;
        }
      }
      break;
    case 9:
      if (e.top == f.midY - f.halfY || e.bottom == f.midY + f.halfY) {
        e.left += d;
        e.right -= d;
        done = e.right <= e.left;
      } else {
        e.top += d;
        e.bottom -= d;
        if (e.top >= f.midY - f.halfY || e.bottom <= f.midY + f.halfY) {
          e.top = f.midY - f.halfY;
          e.bottom = f.midY + f.halfY;
        }
      }
      break;
    default: break;
  }
  Store(e);
  return done;
}

}  // namespace

namespace omDraw {

int32_t StartWipe(int32_t closing, int32_t kind, float speed, int32_t band) {
  if (WipeState > 0) return 0;
  if (WipeState == -1) ClipRect = WipeRect;
  WipeRect = ClipRect;
  if (kind == 0) kind = std::rand() % 9 + 1;
  WipeOpened = 0;
  WipeClosed = 0;
  WipeClosing = closing;
  WipeKind = kind;
  WipeBand = band;
  if (closing == 0) {
    WipeState = 1;
    CollapseForOpening(kind);
  } else {
    WipeState = 2;
  }
  // A negative or non-finite speed would never finish (or overflow the step): it counts as 0.
  WipeSpeed = std::isfinite(speed) && speed >= 0.0f ? speed : 0.0f;
  return 1;
}

int32_t StepWipe() {
  if (WipeState <= 0) return 0;
  const int64_t d = StepPixels();
  if (WipeClosing == 0) {
    if (StepOpening(WipeKind, d)) {
      WipeState = 0;
      WipeOpened = 1;
    }
  } else if (StepClosing(WipeKind, d)) {
    WipeState = -1;
    WipeClosed = 1;
  }
  return 1;
}

void CloseWipe() {
  WipeRect = ClipRect;
  ClipRect.right = ClipRect.left;
  ClipRect.bottom = ClipRect.top;
  WipeState = -1;
}

}  // namespace omDraw
