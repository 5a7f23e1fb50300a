// The kernels rewritten for speed must draw what the plain loops drew: each
// case paints a random picture (with transparent pixels) and a random back
// buffer, draws, and compares a checksum of the whole back buffer with the one
// the plain loops produced. Both 16-bit layouts (5-5-5 with bit 15 set at
// random), odd sizes, sub-rectangles, clip rectangles and screen edges.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>

#include "display/display_fixture.h"
#include "om/effects.h"

namespace {

// Random 16-bit pixels, `zeroPercent` of them 0, the same for the same seed.
void Paint(win::IDirectDrawSurface* s, uint32_t zeroPercent, uint32_t seed) {
  win::DDSURFACEDESC d;
  ASSERT_EQ(s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr), win::DD_OK);
  uint32_t state = seed;
  for (uint32_t y = 0; y < d.dwHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch);
    for (uint32_t x = 0; x < d.dwWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      const uint32_t r = state >> 8;
      row[x] = r % 100 < zeroPercent ? 0 : static_cast<uint16_t>(1 + (r >> 7) % 0xFFFF);
    }
  }
  s->Unlock(d.lpSurface);
}

// FNV-1a over the back buffer's 640 × 480 pixels, row by row (not the pitch's padding).
uint64_t BackChecksum() {
  win::DDSURFACEDESC d;
  win::IDirectDrawSurface* s = ScreenState.BackBuffer;
  if (s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return 0;
  uint64_t h = 1469598103934665603ull;
  for (uint32_t y = 0; y < d.dwHeight; ++y) {
    const auto* row = static_cast<const uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch;
    for (uint32_t i = 0; i < d.dwWidth * 2; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  s->Unlock(d.lpSurface);
  return h;
}

struct Case {
  std::string name;
  int32_t bits;                  // desktop depth: 16 (5-6-5) or 15 (5-5-5)
  int32_t width, height;         // the source object
  uint32_t zeroPercent;          // of the object's pixels
  win::RECT clip;                // ClipRect during the call
  std::function<void(int32_t)> draw;
  uint64_t expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PinnedOutput : public displaytest::DisplayTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PinnedOutput, BackBufferMatchesThePlainLoops) {
  const Case& c = GetParam();
  Start(c.bits);
  const int32_t object = omDraw::CreateObject(c.width, c.height, 2);
  ASSERT_GT(object, 3);
  Paint(DrawObjectTable[object].surface, c.zeroPercent, 12345u + static_cast<uint32_t>(c.width));
  ASSERT_EQ(omDraw::SetObjectKey(object, 0), win::DD_OK);
  Paint(ScreenState.BackBuffer, 0, 777u + static_cast<uint32_t>(c.height));
  // The noise table comes from rand(): a fixed one, and the glow's noise wrapping within the call.
  for (int32_t i = 0; i < NoiseTableSize; ++i) NoiseTable[i] = static_cast<uint8_t>((i * 7 + i / 11) % 3);
  NoisePosition = 9990;
  ClipRect = c.clip;
  c.draw(object);
  ClipRect = {0, 0, 640, 480};
  const uint64_t got = BackChecksum();
  EXPECT_EQ(got, c.expected) << c.name << ": 0x" << std::hex << got;
}

constexpr win::RECT Screen{0, 0, 640, 480};
constexpr win::RECT Inner{101, 93, 517, 402};

const Case Cases[] = {
    // Glow: long rays (shift 0) in every direction over the drawn source, where
    // the order of overwrite and light matters; other shifts, directions and edges.
    {"GlowAllDirectionsDrawn565", 16, 37, 29, 40, Screen,
     [](int32_t o) { omDraw::GlowRays(300, 200, 0, 0, 0, 0xFF, 1, o, 0, 0, 37, 29); }, 0xbc5ea6b8d51916eull},
    {"GlowSomeDirectionsDrawn555", 15, 37, 29, 40, Screen,
     [](int32_t o) { omDraw::GlowRays(300, 200, 1, 2, 0, 0x5A, 1, o, 0, 0, 37, 29); }, 0xaff630e2b4f0a102ull},
    {"GlowNotDrawnAtCorners565", 16, 45, 31, 20, Screen,
     [](int32_t o) {
       omDraw::GlowRays(-5, 462, 2, 0, 1, 0xFF, 0, o, 3, 2, 45, 31);
       omDraw::GlowRays(610, -7, 0, 1, 3, 0xA5, 1, o, 0, 0, 45, 31);
     },
     0x540203b20ff53016ull},
    {"GlowInsideClip555", 15, 61, 43, 35, Inner,
     [](int32_t o) { omDraw::GlowRays(90, 380, 0, 1, 2, 0xFF, 1, o, 0, 0, 61, 43); }, 0x4f0e8a9bbd2996bbull},
    {"GlowFullScreen565", 16, 640, 480, 30, Screen,
     [](int32_t o) { omDraw::GlowRays(0, 0, 2, 2, 2, 0xFF, 1, o, 0, 0, 640, 480); }, 0x532fc94f3e6b84b3ull},
    {"GlowFullScreenLongRays555", 15, 640, 480, 60, Inner,
     [](int32_t o) { omDraw::GlowRays(0, 0, 0, 0, 0, 0xDB, 1, o, 0, 0, 640, 480); }, 0xaadfba12d4c7481full},
    // Ripple: the benchmark's wave, odd sizes and steps, scale and skew, clipped.
    {"RippleFullScreen565", 16, 640, 480, 30, Screen,
     [](int32_t o) { omDraw::RippleBlt(0, 0, 12, 6, 1, 1.0f, 0.0f, o, 0, 0, 640, 480); }, 0xc16519ccae1a43b9ull},
    {"RippleOddStep555", 15, 123, 77, 25, Screen,
     [](int32_t o) { omDraw::RippleBlt(17, 9, 20, 3, 2, 1.3f, 0.4f, o, 0, 0, 123, 77); }, 0xa5b6ee2a58c5d6eull},
    {"RippleClipped565", 16, 333, 251, 10, Inner,
     [](int32_t o) {
       omDraw::RippleBlt(80, 70, -15, 7, 3, 0.7f, -0.25f, o, 5, 4, 333, 251);
       omDraw::RippleBlt(400, 300, 31, 11, 1, 1.9f, 0.1f, o, 0, 0, 200, 150);
     },
     0xb6b7fee7a62a36eull},
    // The same rectangle again: a new frequency, then a new amplitude, scale and skew.
    {"RippleSameRectangleAgain555", 15, 210, 150, 20, Screen,
     [](int32_t o) {
       omDraw::RippleBlt(0, 0, 9, 5, 1, 1.0f, 0.0f, o, 0, 0, 210, 150);
       omDraw::RippleBlt(215, 10, 9, 8, 1, 1.0f, 0.0f, o, 0, 0, 210, 150);
       omDraw::RippleBlt(420, 20, 17, 8, 1, 0.9f, 0.3f, o, 0, 0, 210, 150);
       omDraw::RippleBlt(100, 250, 17, 8, 2, 0.9f, 0.3f, o, 0, 0, 210, 150);
     },
     0x3ea932b2e49619e8ull},
    // Stretches through the device: enlarge, shrink, odd ratios, keyed and not.
    {"StretchKeyedDouble565", 16, 320, 240, 30, Screen,
     [](int32_t o) { omDraw::DrawStretchedKeyed(0, 0, o, 0, 0, 320, 240, 640, 480); }, 0x88a020291602fc1dull},
    {"StretchOddRatios555", 15, 201, 151, 30, Screen,
     [](int32_t o) {
       omDraw::DrawStretchedKeyed(13, 7, o, 5, 3, 38, 20, 101, 61);
       omDraw::DrawStretched(300, 200, o, 0, 0, 201, 151, 77, 51);
       omDraw::DrawStretched(100, 250, o, 20, 10, 97, 110, 333, 217);
     },
     0x23bf87c6040a5263ull},
    {"StretchAtTheEdges565", 16, 97, 83, 30, Screen,
     [](int32_t o) {
       omDraw::DrawStretchedKeyed(-30, -20, o, 0, 0, 97, 83, 150, 120);
       omDraw::DrawStretched(560, 420, o, 0, 0, 97, 83, 150, 120);
       omDraw::DrawStretchedKeyed(250, 100, o, 10, 10, 11, 83, 31, 300);
     },
     0x9ccebb93d8f4d371ull},
    // Rotation and zoom: the benchmark's sprite, odd angles, tiles, a clip.
    {"RotateZoomSprite565", 16, 256, 256, 30, Screen,
     [](int32_t o) { omDraw::RotateZoomBlt(128, 48, 512, 432, 30, 1.5f, o, 0, 0, 256, 256); }, 0xd4ecdee98341c80ull},
    {"RotateOddAngles555", 15, 173, 119, 30, Inner,
     [](int32_t o) {
       omDraw::RotateBlt(50, 60, 300, 260, 7, o, 0, 0, 173, 119);
       omDraw::RotateZoomBlt(250, 150, 601, 470, 200, 0.8f, o, 10, 5, 160, 110);
       omDraw::RotateBlt(-40, 300, 140, 500, 313, o, 0, 0, 173, 119);
     },
     0x4907a8de744d326full},
    {"RotateFullScreen565", 16, 640, 480, 30, Screen,
     [](int32_t o) { omDraw::RotateBlt(0, 0, 640, 480, 30, o, 0, 0, 640, 480); }, 0x5570582e93b732feull},
    {"RotateTiles565", 16, 131, 97, 30, Inner,
     [](int32_t o) {
       omDraw::RotateTile(0, 0, 640, 240, 41, o, 0, 0, 131, 97);
       omDraw::RotateZoomTile(0, 240, 640, 480, 137, 1.7f, o, 3, 3, 120, 90);
     },
     0xd954a49f987d0675ull},
    // Small keyed and opaque blits: short rows, clipped at every edge.
    {"SmallBlits555", 15, 300, 30, 30, Inner,
     [](int32_t o) {
       for (int32_t i = 0; i < 40; ++i) {
         const int32_t x = (i * 97) % 700 - 30, y = (i * 61) % 520 - 20, w = 1 + (i * 7) % 47;
         if (i % 3 == 0) omDraw::DrawOpaque(x, y, o, i, 0, i + w, 1 + i % 30);
         else omDraw::DrawKeyed(x, y, o, i, 0, i + w, 1 + i % 30);
       }
     },
     0xa23de3487bc75807ull},
};

INSTANTIATE_TEST_SUITE_P(Kernels, PinnedOutput, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
