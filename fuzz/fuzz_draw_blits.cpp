// Blits, fills, stretched, mirrored and row blits, back-buffer filters,
// primitives, pixel access and transitions: the input is a sequence of calls with
// hostile arguments. After each call the back buffer may have changed only where
// the call may write: inside ClipRect for the clipped blits, inside its own
// rectangle for the fills and filters, around its own points for the GDI
// primitives; a blit into an object only inside ClipRect of that object. The
// filters' noise positions stay inside NoiseTable.
#include "fuzz_calls.h"

namespace {

using fuzz::Area;

// Takes the four edges as they are, with right and bottom exclusive. A reversed or empty rectangle
// holds no pixel, so a call given one must leave the back buffer unchanged.
Area RectArea(int64_t l, int64_t t, int64_t r, int64_t b) { return {l, t, r, b}; }
// The sum is made in 64 bits: x = INT32_MAX with w = 10 gives a right edge of 2147483657 instead
// of wrapping round to a negative one. A zero or negative size gives an area that holds nothing.
Area SizeArea(int64_t x, int64_t y, int64_t w, int64_t h) { return {x, y, x + w, y + h}; }
// Areas that do not overlap need no special case: their left edge ends up at or past the right one
// (or top at or past bottom), and Holds is then false for every pixel.
Area Meet(const Area& a, const Area& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
// A rectangle in either orientation, widened by `reach` on every side (a GDI pen's half width and more).
Area Around(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t reach) {
  // The extra 1 is there because right and bottom are exclusive while the end point itself may be
  // drawn: x1 = 10, x2 = 4 and reach 1 give 3 to 12, which is columns 3 to 11.
  return {std::min(x1, x2) - reach, std::min(y1, y2) - reach, std::max(x1, x2) + reach + 1, std::max(y1, y2) + reach + 1};
}
// The surface of a drawing object, or none for a free or impossible number.
win::IDirectDrawSurface* ObjectSurface(int32_t n) { return n >= 0 && n < 512 ? DrawObjectTable[n].surface : nullptr; }

// The positions stay in FilterState from one call to the next, so a bad one may do its harm only
// in a later call. Testing them after each call names the call that left it. NoiseTableSize itself
// is already out of range.
void CheckNoise(const char* call) {
  for (const int32_t q : {FilterState.flameNoise, FilterState.flameCoolNoise, FilterState.grainNoise,
                          FilterState.grainChannelsNoise}) {
    if (q < 0 || q >= NoiseTableSize) {
      std::fprintf(stderr, "%s left a noise position at %d\n", call, q);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(true);
  // Needs the framework started, and must come before the reset, which paints the back buffer from
  // object 5.
  fuzz::MakeObjectsOnce();
  fuzz::ResetBetweenInputs();
  fuzz::Reader in(data, size);
  // Declared outside the loop so that the snapshot buffers keep their memory from call to call.
  fuzz::Guard guard, objectGuard;
  // At most 24 calls an input. A call that starts on the last bytes still runs: missing bytes read
  // as 0, which Int turns into -100, Float into -1.5 and Object into 4.
  for (int call = 0; call < 24 && in.More(); ++call) {
    const uint8_t op = in.Byte();
    // A new snapshot for each call, so what earlier calls drew counts as the starting picture and
    // a stray write is blamed on the call that made it.
    guard.Take();
    // Empties the object snapshot, which makes its Check return at once. Cases that draw into an
    // object take it again with that surface; without this line a later call would be compared
    // with an old object.
    objectGuard.Take(nullptr);
    // Copied before the call because SetClipRect changes ClipRect itself. Its new value applies
    // from the next round on.
    const Area clip = fuzz::ClipArea();
    // Both start empty, so a case that sets no area claims that its call changes no pixel at all.
    Area allowed{0, 0, 0, 0}, allowedInObject{0, 0, 0, 0};
    const char* name = "?";
    // The cases read their arguments into variables first, because declarations run left to right
    // while C++ leaves the order of function arguments open. Only so does an input mean the same
    // calls with every compiler. A call may hold one read of its own, not two.
    auto I = [&] { return in.Int(); };
    auto F = [&] { return in.Float(); };
    auto O = [&] { return in.Object(); };
    // Values 38 to 41 reach the default case. Bits 64 and 128 of the same byte pick variants
    // within a case: 45 and 87 both give case 3, but only 87 has bit 64 set and draws keyed.
    switch (op % 42) {
      case 0: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::SetClipRect(l, t, r, b);
        name = "SetClipRect";
        break;
      }
      case 1: {
        const int32_t x = I(), y = I(), o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawKeyed(x, y, o, l, t, r, b);
        name = "DrawKeyed", allowed = clip;
        break;
      }
      case 2: {
        const int32_t x = I(), y = I(), o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawOpaque(x, y, o, l, t, r, b);
        name = "DrawOpaque", allowed = clip;
        break;
      }
      case 3: {
        const int32_t d = O(), x = I(), y = I(), o = O(), l = I(), t = I(), r = I(), b = I();
        // The object-to-object blits clip against ClipRect, not against the destination's size.
        objectGuard.Take(ObjectSurface(d));
        if (op & 64) omDraw::DrawKeyedToObject(d, x, y, o, l, t, r, b);
        else omDraw::DrawOpaqueToObject(d, x, y, o, l, t, r, b);
        // The back buffer's own area stays empty here: drawing into an object must not touch it.
        name = "DrawToObject", allowedInObject = clip;
        break;
      }
      case 4: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::ClearRect(l, t, r, b);
        name = "ClearRect", allowed = RectArea(l, t, r, b);
        break;
      }
      case 5: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::FrameRect(l, t, r, b);
        // Four one-pixel fills: of a reversed rectangle some edges still land.
        name = "FrameRect";
        // With l = 10 and r = 4 the upright edges fall on columns 3 and 10, and the area runs from
        // min(10, 3) = 3 to max(4, 11) = 11. The steps by 1 are made in 64 bits, as r may be
        // INT32_MIN and l INT32_MAX.
        allowed = RectArea(std::min<int64_t>(l, int64_t{r} - 1), std::min<int64_t>(t, int64_t{b} - 1),
                           std::max<int64_t>(r, int64_t{l} + 1), std::max<int64_t>(b, int64_t{t} + 1));
        break;
      }
      case 6: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::FillRect(l, t, r, b, static_cast<uint16_t>(in.Raw32()));
        name = "FillRect", allowed = RectArea(l, t, r, b);
        break;
      }
      case 7: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::FillRectWhite(l, t, r, b);
        name = "FillRectWhite", allowed = RectArea(l, t, r, b);
        break;
      }
      case 8: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::TintRect(l, t, r, b, static_cast<uint16_t>(in.Raw32()));
        // Held to both limits at once, unlike the plain fills above, which are measured against
        // their own rectangle only.
        name = "TintRect", allowed = Meet(clip, RectArea(l, t, r, b));
        break;
      }
      case 9: {
        const int32_t o = O();
        // The object stays cleared for later calls and inputs, as the objects are made only once.
        omDraw::ClearObject(o);
        name = "ClearObject";
        break;
      }
      case 10: {
        const int32_t x = I(), y = I(), a = I(), d = I();
        const float s = F();
        const int32_t o = O(), l = I(), t = I(), r = I(), b = I(), alt = I();
        omDraw::DrawWave(x, y, a, d, s, o, l, t, r, b, alt);
        name = "DrawWave", allowed = clip;
        break;
      }
      case 11: {
        const float sx = F(), sy = F();
        const int32_t o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawTiledScroll(sx, sy, o, l, t, r, b);
        name = "DrawTiledScroll", allowed = clip;
        break;
      }
      case 12: {
        const int32_t x = I(), y = I(), a = I(), d = I();
        const float ws = F(), ss = F();
        const int32_t o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawWaveScroll(x, y, a, d, ws, ss, o, l, t, r, b);
        name = "DrawWaveScroll", allowed = clip;
        break;
      }
      case 13: {
        const int32_t bt = I(), bb = I(), a = I(), d = I();
        const float ws = F(), ss = F();
        const int32_t o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawWaveBand(bt, bb, a, d, ws, ss, o, l, t, r, b);
        name = "DrawWaveBand", allowed = clip;
        break;
      }
      case 14: {
        const int32_t x = I(), y = I(), n = I(), o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawRowBlocks(x, y, n, o, l, t, r, b);
        name = "DrawRowBlocks", allowed = clip;
        break;
      }
      case 15: {
        // w and h are the size on the screen. If either is zero or negative the allowed area is
        // empty and nothing may be drawn.
        const int32_t x = I(), y = I(), o = O(), l = I(), t = I(), r = I(), b = I(), w = I(), h = I();
        if (op & 64) omDraw::DrawStretchedKeyed(x, y, o, l, t, r, b, w, h);
        else omDraw::DrawStretched(x, y, o, l, t, r, b, w, h);
        // The display's stretching blitter does not know ClipRect; the GDI way clips.
        name = "DrawStretched", allowed = SizeArea(x, y, w, h);
        break;
      }
      case 16: {
        const int32_t x = I(), y = I(), m = I(), o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawMirrored(x, y, m, o, l, t, r, b);
        name = "DrawMirrored", allowed = clip;
        break;
      }
      case 17: {
        const int32_t x = I(), y = I(), n = I(), o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawInterlaced(x, y, n, o, l, t, r, b);
        name = "DrawInterlaced", allowed = clip;
        break;
      }
      case 18: {
        const int32_t x = I(), y = I(), n = I(), o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawJitter(x, y, n, o, l, t, r, b);
        name = "DrawJitter", allowed = clip;
        break;
      }
      case 19: {
        const int32_t x = I(), y = I(), d = I();
        const float s = F();
        const int32_t o = O(), l = I(), t = I(), r = I(), b = I();
        omDraw::DrawDrum(x, y, d, s, o, l, t, r, b);
        name = "DrawDrum", allowed = clip;
        break;
      }
      case 20: {
        const int32_t x = I(), y = I(), w = I(), h = I();
        omDraw::Flame(x, y, w, h);
        name = "Flame", allowed = SizeArea(x, y, w, h);
        break;
      }
      case 21: {
        const int32_t r = I(), g = I(), b = I(), x = I(), y = I(), w = I(), h = I();
        omDraw::FlameCool(r, g, b, x, y, w, h);
        name = "FlameCool", allowed = SizeArea(x, y, w, h);
        break;
      }
      case 22: {
        const int32_t x = I(), y = I(), w = I(), h = I();
        omDraw::Blur(x, y, w, h);
        name = "Blur", allowed = SizeArea(x, y, w, h);
        break;
      }
      case 23: {
        const int32_t r = I(), g = I(), b = I(), x = I(), y = I(), w = I(), h = I();
        omDraw::BlurFade(r, g, b, x, y, w, h);
        name = "BlurFade", allowed = SizeArea(x, y, w, h);
        break;
      }
      case 24: {
        const int32_t x = I(), y = I(), w = I(), h = I(), dotted = I();
        if (op & 64) omDraw::Zoom4(x, y, w, h, dotted);
        else omDraw::Zoom2(x, y, w, h, dotted);
        // The clip alone limits the zoom; x, y, w and h do not narrow the allowed area.
        name = "Zoom", allowed = clip;
        break;
      }
      case 25: {
        const int32_t cx = I(), cy = I(), r = I(), block = I();
        omDraw::CircleMosaic(cx, cy, r, block);
        // Radius 20 and block 8 give a reach of 29, so around cx = 100 columns 71 to 128 may
        // change. The absolute values are taken in 64 bits because that of INT32_MIN does not fit
        // in 32.
        const int64_t reach = std::abs(int64_t{r}) + std::abs(int64_t{block}) + 1;
        name = "CircleMosaic", allowed = RectArea(cx - reach, cy - reach, cx + reach, cy + reach);
        break;
      }
      case 26: {
        const int32_t shift = I(), x = I(), y = I(), w = I(), h = I();
        omDraw::Grain(shift, x, y, w, h);
        name = "Grain", allowed = SizeArea(x, y, w, h);
        break;
      }
      case 27: {
        const int32_t r = I(), g = I(), b = I(), shift = I(), x = I(), y = I(), w = I(), h = I();
        omDraw::GrainChannels(r, g, b, shift, x, y, w, h);
        name = "GrainChannels", allowed = SizeArea(x, y, w, h);
        break;
      }
      case 28: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::InvertBox(l, t, r, b);
        // The corners may come in either order, so they are sorted first: l = 10 and r = 4 allow
        // columns 4 to 9.
        name = "InvertBox", allowed = RectArea(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
        break;
      }
      case 29: {
        const int32_t x = I(), y = I();
        omDraw::PutPixel(x, y, in.Raw32());
        name = "PutPixel", allowed = SizeArea(x, y, 1, 1);
        break;
      }
      case 30: {
        const int32_t x = I(), y = I();
        // Starting at -1 makes the range test below also catch a call that leaves one of the three
        // unset, so they must be filled in even for a point off the screen.
        int32_t r = -1, g = -1, b = -1;
        omDraw::GetPixelRgb(x, y, &r, &g, &b);
        if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) std::abort();
        name = "GetPixelRgb";
        break;
      }
      case 31: {
        const int32_t x1 = I(), y1 = I(), x2 = I(), y2 = I();
        const uint32_t c = in.Raw32();
        // Pens from -1 to 6, so zero and negative widths are tried too. The reach below is never
        // less than one pixel.
        const int32_t pen = in.Byte() % 8 - 1;
        omDraw::DrawLine(x1, y1, x2, y2, c, pen);
        name = "DrawLine", allowed = Around(x1, y1, x2, y2, std::max(pen, 1));
        break;
      }
      case 32: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        const uint32_t f = in.Raw32(), o = in.Raw32();
        const int32_t pen = in.Byte() % 8 - 1;
        omDraw::DrawBox(l, t, r, b, f, o, pen);
        name = "DrawBox", allowed = Around(l, t, r, b, std::max(pen, 1));
        break;
      }
      case 33: {
        win::POINT points[8];
        // 0 to 8 points: none at all is tried as well, and the array is never overrun.
        const int32_t n = in.Byte() % 9;
        for (int32_t i = 0; i < n; ++i) points[i] = {I(), I()};
        const uint32_t c = in.Raw32();
        // Both stay inside their points' bounding box (a Bezier curve inside its control points' hull).
        int32_t pen = 0;
        if (op & 64) {
          pen = in.Byte() % 4;
          // A Bezier curve takes 3k + 1 points, so the count is cut down to 1, 4 or 7: from 8 it
          // drops 1, from 6 it drops 2. Zero needs the test, since -1 % 3 is -1 in C++ and would
          // turn no points into one that was never filled in.
          omDraw::DrawBezier(points, n - (n > 0 ? (n - 1) % 3 : 0), c, pen);
        } else {
          const uint32_t back = in.Raw32();
          pen = in.Byte() % 4;
          omDraw::DrawPolygon(points, n, c, back, pen, in.Byte() % 3);
        }
        allowed = {0, 0, 0, 0};
        if (n > 0) {
          // Starts from the first point's own box and grows it. Starting from the empty area at 0,
          // 0 would pull the screen's corner into the box.
          allowed = Around(points[0].x, points[0].y, points[0].x, points[0].y, std::max(pen, 1));
          for (int32_t i = 1; i < n; ++i) {
            const Area a = Around(points[i].x, points[i].y, points[i].x, points[i].y, std::max(pen, 1));
            allowed = {std::min(allowed.left, a.left), std::min(allowed.top, a.top), std::max(allowed.right, a.right),
                       std::max(allowed.bottom, a.bottom)};
          }
        }
        name = op & 64 ? "DrawBezier" : "DrawPolygon";
        break;
      }
      case 34: {
        const int32_t o = O(), l = I(), t = I(), r = I(), b = I();
        // The copy lands at the object's top left, as large as the rectangle.
        objectGuard.Take(ObjectSurface(o));
        omDraw::GrabScreen(o, l, t, r, b);
        // Taking columns 100 to 150 may change the object's columns 0 to 49. A reversed rectangle
        // gives a negative size and so allows nothing. The back buffer is only read.
        name = "GrabScreen", allowedInObject = {0, 0, int64_t{r} - l, int64_t{b} - t};
        break;
      }
      case 35: {
        // The kind and band count are the game's own fields: any value.
        static const int32_t tiles = omDraw::SetTransitionTiles(fuzz::Rel("strip.bmp").c_str());
        TransitionState.Kind = in.Byte() % 14;
        TransitionState.Bands = I();
        // Either the real tiles, loaded the first time this case runs, or any object number,
        // including free and impossible ones.
        TransitionState.TileObject = op & 128 ? tiles : O();
        if (op & 64) omDraw::BeginTransitionIn();
        else omDraw::BeginTransitionOut();
        // Runs up to 11 frames, so the transition may be left at any stage. The guard compares
        // once after the last of them, so all the frames together must keep to the clip.
        for (int k = in.Byte() % 12; k > 0; --k) omDraw::Present();
        // Ends a transition cut short. The reset between inputs does not touch this record, so it
        // would otherwise carry over into later calls and inputs.
        TransitionState = TransitionStateRecord{};
        name = "Transition", allowed = clip;
        break;
      }
      case 37: {
        omDraw::SetOverlayPage(fuzz::Rel("page.bmp").c_str(), fuzz::Rel("tile.bmp").c_str(), I());
        OverlayState.ScrollKey = 37 + in.Byte() % 4;  // the arrow the window procedure stores
        omDraw::ToggleOverlay();
        for (int k = in.Byte() % 6; k > 0; --k) omDraw::Present();
        // Leaves the overlay closed for the next call. The test matters because the call is a
        // toggle and would open an overlay that is already closed.
        if (OverlayState.Visible) omDraw::ToggleOverlay();
        name = "Overlay", allowed = clip;
        break;
      }
      case 36: {
        if (op & 64) omDraw::ClearScreen();
        else omDraw::FillScreenWhite();
        name = "ClearScreen", allowed = fuzz::Anywhere();
        break;
      }
      default: {
        // The frame time the row effects and transitions move by: any a real frame may take.
        FrameState.FrameSeconds = static_cast<float>(in.Byte()) / 500.0f;
        name = "FrameSeconds";
        break;
      }
    }
    guard.Check(allowed, name);
    objectGuard.Check(allowedInObject, name);
    CheckNoise(name);
  }
  // Gives each input the same frame time to start from, so that it behaves alike whichever input
  // ran before.
  FrameState.FrameSeconds = 0.0f;
  return 0;
}
