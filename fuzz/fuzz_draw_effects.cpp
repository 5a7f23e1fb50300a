// The pixel effects: blends, light, blur and glow, rotation and zoom, wipes,
// warps and the tunnel, as a sequence of calls with hostile arguments (factors
// NaN, infinite or huge, angles, zooms and speeds at the limits, ClipRect
// anywhere). After each call the back buffer may have changed only inside
// ClipRect (the tunnel: inside its grid), and the noise position stays in 0..9999.
#include <bit>

#include "fuzz_calls.h"

// One input is a little program: each step reads an opcode byte, then the arguments of that
// effect, and runs it between guard.Take and guard.Check. Steps build on one another, because the
// ClipRect, wipe or tunnel map set by one call is still there for the next. The loop stops after
// 24 calls or when the reader has no bytes left, which bounds the time an input can take.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The screen has to exist before objects are made and the back buffer is reset, so this order
  // matters.
  fuzz::StartOnce(true);
  fuzz::MakeObjectsOnce();
  // One process runs many inputs and the globals outlive each of them. A failing input must fail
  // again when replayed alone, so nothing may carry over from the input before.
  fuzz::ResetBetweenInputs();
  fuzz::Reader in(data, size);
  fuzz::Guard guard;
  // The glow costs up to 31 steps a lit pixel and direction: a full screen in all eight
  // directions is 10 ms in a default build but 20 s under the fuzzer's comparison tracing.
  // An input may glow over as many pixels x directions as one full screen in one direction.
  int64_t glowBudget = int64_t{640} * 480;
  for (int call = 0; call < 24 && in.More(); ++call) {
    // The remainder by 36 picks the case, and bit 64 picks between the two effects of a paired
    // case. For example 8 and 80 both reach case 8, but 8 & 64 is 0 and runs SubBlend, while 80 &
    // 64 is 64 and runs AddBlend.
    const uint8_t op = in.Byte();
    guard.Take();
    // Read before the call, so it is the ClipRect the effect starts with. Cases that draw nothing,
    // or draw elsewhere, replace it.
    fuzz::Area allowed = fuzz::ClipArea();
    const char* name = "?";
    // The cases read arguments into named locals first, since C++ leaves the evaluation order of
    // function arguments open. Reading inside the call could make the same input mean different
    // calls under different compilers.
    auto I = [&] { return in.Int(); };
    auto F = [&] { return in.Float(); };
    auto O = [&] { return in.Object(); };
    // Most effects take a position, an object and a source rectangle last.
    struct Source {
      int32_t o, sx1, sy1, sx2, sy2;
    };
    // The braces matter: an initializer list is evaluated left to right, so the object is read
    // first and then the rectangle, with any compiler.
    auto S = [&] { return Source{O(), I(), I(), I(), I()}; };
    // Remainders 27 to 35 have no case of their own and fall to the default, a FadeBlend.
    switch (op % 36) {
      case 0: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::SetClipRect(l, t, r, b);
        // An empty area: setting the clip must not change a single pixel.
        name = "SetClipRect", allowed = {0, 0, 0, 0};
        break;
      }
      case 1: {
        const int32_t x = I(), y = I();
        const Source s = S();
        omDraw::HalfBlend(x, y, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "HalfBlend";
        break;
      }
      case 2: {
        const int32_t x = I(), y = I();
        const float a = F();
        const Source s = S();
        omDraw::AlphaBlend(x, y, a, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "AlphaBlend";
        break;
      }
      case 3: {
        const int32_t x = I(), y = I();
        const float r = F(), g = F(), b = F();
        const Source s = S();
        omDraw::AlphaBlendRGB(x, y, r, g, b, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "AlphaBlendRGB";
        break;
      }
      case 4: {
        const int32_t x = I(), y = I();
        const float r = F(), g = F(), b = F();
        const int32_t v = I();
        // Keeps the low 16 bits of the value read: 0x12345678 becomes 0x5678.
        const auto start = static_cast<uint16_t>(in.Raw32());
        const int32_t step = I();
        const Source s = S();
        omDraw::AlphaGradient(x, y, r, g, b, v, start, step, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "AlphaGradient";
        break;
      }
      case 5: {
        const int32_t x = I(), y = I(), level = I();
        const Source s = S();
        omDraw::FadeBlend(x, y, level, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "FadeBlend";
        break;
      }
      case 6: {
        const int32_t x = I(), y = I(), r = I(), g = I(), b = I();
        const Source s = S();
        omDraw::FadeBlendRGB(x, y, r, g, b, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "FadeBlendRGB";
        break;
      }
      case 7: {
        const int32_t x = I(), y = I(), r = I(), g = I(), b = I(), v = I();
        const auto start = static_cast<uint16_t>(in.Raw32());
        const int32_t step = I();
        const Source s = S();
        omDraw::FadeGradient(x, y, r, g, b, v, start, step, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "FadeGradient";
        break;
      }
      case 8: {
        const int32_t x = I(), y = I();
        const Source s = S();
        if (op & 64) omDraw::AddBlend(x, y, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        else omDraw::SubBlend(x, y, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "AddBlend/SubBlend";
        break;
      }
      case 9: {
        const int32_t x = I(), y = I();
        const float k = F();
        const Source s = S();
        if (op & 64) omDraw::AddBlendLevel(x, y, k, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        else omDraw::ScaleBright(x, y, k, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "AddBlendLevel/ScaleBright";
        break;
      }
      case 10: {
        const int32_t x = I(), y = I(), r = I(), g = I(), b = I();
        const Source s = S();
        if (op & 64) omDraw::MaskChannels(x, y, r, g, b, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        else omDraw::DarkenRGB(x, y, r, g, b, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "MaskChannels/DarkenRGB";
        break;
      }
      case 11: {
        const int32_t x = I(), y = I();
        const float r = F(), g = F(), b = F();
        const Source s = S();
        omDraw::ScaleBrightRGB(x, y, r, g, b, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "ScaleBrightRGB";
        break;
      }
      case 12: {
        const int32_t x = I(), y = I(), level = I();
        const Source s = S();
        omDraw::Darken(x, y, level, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "Darken";
        break;
      }
      case 13: {
        const int32_t x = I(), y = I();
        const Source s = S();
        if (op & 64) omDraw::GreyBlt(x, y, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        else omDraw::SmoothEdges(x, y, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "GreyBlt/SmoothEdges";
        break;
      }
      case 14: {
        const int32_t x = I(), y = I(), n = I();
        const Source s = S();
        omDraw::BoxBlur(x, y, n, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "BoxBlur";
        break;
      }
      case 15: {
        const int32_t x = I(), y = I(), r = I(), g = I(), b = I(), d = I(), drawSource = I();
        const Source s = S();
        // Set before the budget test, because a skipped glow still reaches the check below and
        // needs its name there.
        name = "GlowRays";
        // At most the pixels of the source rectangle, of the object and of ClipRect inside the screen glow.
        const fuzz::Area seen{std::max<int64_t>(ClipRect.left, 0), std::max<int64_t>(ClipRect.top, 0),
                              std::min<int64_t>(ClipRect.right, 640), std::min<int64_t>(ClipRect.bottom, 480)};
        // Each side is raised to 0 before multiplying. A ClipRect wholly right of the screen, say
        // left 700, gives 640 - 700 = -60, and two negative sides would otherwise multiply to a
        // large positive count.
        int64_t pixels = std::max<int64_t>(seen.right - seen.left, 0) * std::max<int64_t>(seen.bottom - seen.top, 0);
        // The object number comes from the input, so it is tested before it indexes the table.
        // Outside 0 to 511 the bound from the screen stands.
        if (s.o >= 0 && s.o < 512)
          pixels = std::min<int64_t>(pixels, int64_t{DrawObjectTable[s.o].width} * DrawObjectTable[s.o].height);
        // Subtracts in 64 bits, as the corners may lie at opposite int limits. The cap of 2^20 a
        // side keeps the product within 2^40, where two sides of almost 2^32 would overflow
        // int64_t. A reversed rectangle counts as 0.
        const auto side = [](int64_t from, int64_t to) { return std::clamp<int64_t>(to - from, 0, 1 << 20); };
        pixels = std::min(pixels, side(s.sx1, s.sx2) * side(s.sy1, s.sy2));
        // Each set bit among the low eight of d counts as one direction: 0x81 gives 2, so a full
        // screen costs 2 * 307200 = 614400, twice the whole budget.
        const int64_t cost = pixels * std::popcount(static_cast<uint32_t>(d) & 0xFF);
        // Leaves the switch, not the loop, and the budget stays as it was, so a smaller glow later
        // in the input can still run. A cost of 0 always passes, which keeps empty and reversed
        // rectangles tested.
        if (cost > glowBudget) break;
        glowBudget -= cost;
        omDraw::GlowRays(x, y, r, g, b, d, drawSource, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        break;
      }
      case 16: {
        const int32_t x1 = I(), y1 = I(), x2 = I(), y2 = I(), angle = I();
        const Source s = S();
        if (op & 64) omDraw::RotateTile(x1, y1, x2, y2, angle, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        else omDraw::RotateBlt(x1, y1, x2, y2, angle, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "RotateBlt/RotateTile";
        break;
      }
      case 17: {
        const int32_t x1 = I(), y1 = I(), x2 = I(), y2 = I(), angle = I();
        const float zoom = F();
        const Source s = S();
        if (op & 64) omDraw::RotateZoomTile(x1, y1, x2, y2, angle, zoom, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        else omDraw::RotateZoomBlt(x1, y1, x2, y2, angle, zoom, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "RotateZoomBlt/RotateZoomTile";
        break;
      }
      case 18: {
        const int32_t x1 = I(), y1 = I(), x2 = I(), y2 = I(), angle = I();
        const float zx = F(), zxs = F(), zy = F(), zys = F(), kr = F(), kg = F(), kb = F();
        const Source s = S();
        omDraw::RowZoomTile(x1, y1, x2, y2, angle, zx, zxs, zy, zys, kr, kg, kb, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "RowZoomTile";
        break;
      }
      case 19: {
        const int32_t closing = I(), kind = I();
        const float speed = F();
        const int32_t band = I();
        omDraw::StartWipe(closing, kind, speed, band);
        // Starting, stepping and closing a wipe may change its state but no pixel of the back
        // buffer.
        name = "StartWipe", allowed = {0, 0, 0, 0};
        break;
      }
      case 20: {
        // Runs 1 to 16 steps: a byte of 0 gives k = 0 and one step, a byte of 15 gives sixteen.
        for (int k = in.Byte() % 16; k >= 0; --k) omDraw::StepWipe();
        name = "StepWipe", allowed = {0, 0, 0, 0};
        break;
      }
      case 21: {
        omDraw::CloseWipe();
        name = "CloseWipe", allowed = {0, 0, 0, 0};
        break;
      }
      case 22: {
        const int32_t x = I(), y = I(), a = I(), f = I(), step = I();
        const float scale = F(), skew = F();
        const Source s = S();
        omDraw::RippleBlt(x, y, a, f, step, scale, skew, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "RippleBlt";
        break;
      }
      case 23: {
        const int32_t x = I(), y = I(), mode = I(), edge = I();
        const Source s = S();
        omDraw::StretchEdge(x, y, mode, edge, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "StretchEdge";
        // Extending left also fills the screen columns left of x, whatever ClipRect's left.
        if (mode == 1) allowed.left = 0;
        break;
      }
      case 24: {
        const int32_t x = I(), y = I();
        const float strength = F();
        const Source s = S();
        omDraw::DisplaceByRed(x, y, strength, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "DisplaceByRed";
        break;
      }
      case 25: {
        // Grids up to the map's size; the build costs a cell each.
        const int32_t tw = I(), th = I(), gw = I() % 700, gh = I() % 500, cx = I(), cy = I(), view = I(),
                      motion = I(), dist = I(), depth = I();
        omDraw::BuildTunnelMap(tw, th, gw, gh, cx, cy, view, motion, dist, depth);
        name = "BuildTunnelMap", allowed = {0, 0, 0, 0};
        break;
      }
      case 26: {
        const int32_t x = I(), y = I(), du = I(), dv = I(), o = O();
        omDraw::DrawTunnel(x, y, du, dv, o);
        name = "DrawTunnel";
        // The grid at x, y replaces the clip area instead of being cut by it. The sums are 64-bit
        // because x may be 2147483647, where adding the grid width would overflow int32_t.
        allowed = {x, y, int64_t{x} + TunnelSizes.gridW, int64_t{y} + TunnelSizes.gridH};
        break;
      }
      default: {
        const int32_t x = I(), y = I(), level = I();
        const Source s = S();
        omDraw::FadeBlend(x, y, level, s.o, s.sx1, s.sy1, s.sx2, s.sy2);
        name = "FadeBlend";
        break;
      }
    }
    // Checking after each call, not once at the end, ties a stray write to the effect named here.
    guard.Check(allowed, name);
    // Tested after every call, whichever effect ran, so the name printed is that of the call which
    // moved the position out of range. The abort makes the fuzzer record the input as a crash.
    if (NoisePosition < 0 || NoisePosition > 9999) {
      std::fprintf(stderr, "%s left the noise position at %d\n", name, NoisePosition);
      std::abort();
    }
  }
  return 0;
}
