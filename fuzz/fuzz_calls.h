// What the call-sequence targets share: the input read as a sequence of public
// calls with hostile arguments, a few objects to draw from, and the guard that
// checks the framework's promise about where a call may write.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ddraw/objects.h"
#include "fuzz_support.h"
#include "om/om.h"

namespace fuzz {

// The input read front to back; past its end every value is 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Raw32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return v;
  }
  // A position, size or count: mostly small, often at or near a limit.
  int32_t Int() {
    static constexpr int32_t Edges[] = {INT32_MIN,     INT32_MIN + 1, INT32_MIN / 2, -(1 << 30) - 1, -65536,
                                        -641,          -1,            0,             1,              639,
                                        640,           65535,         65536,         1 << 30,        INT32_MAX / 2,
                                        INT32_MAX - 1, INT32_MAX,     479,           480,            -480};
    const uint8_t k = Byte();
    if (k < 160) return static_cast<int32_t>(k) * 5 - 100;  // -100 .. 695
    if (k < 160 + std::size(Edges)) return Edges[k - 160];
    if (k < 224) {  // near a limit, wrapping around it
      const auto near = static_cast<uint32_t>(Edges[k % std::size(Edges)]) + static_cast<uint32_t>(static_cast<int8_t>(Byte()));
      return static_cast<int32_t>(near);
    }
    return static_cast<int32_t>(Raw32());
  }
  // A factor, speed or zoom: ordinary values, and NaN, infinities and extremes.
  float Float() {
    static constexpr float Odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::denorm_min(),
                                    1e30f,
                                    -1e30f,
                                    2147483648.0f,
                                    -2147483904.0f,
                                    0.0f,
                                    -0.0f};
    const uint8_t k = Byte();
    if (k < 200) return (static_cast<float>(k) - 60.0f) / 40.0f;  // -1.5 .. 3.5
    if (k < 200 + std::size(Odd)) return Odd[k - 200];
    uint32_t bits = Raw32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // An object number: the loaded ones, the internal ones, free and impossible numbers.
  int32_t Object() {
    static constexpr int32_t Numbers[] = {4, 5, 6, 4, 5, 0, 1, 2, 3, 300, 511, 512, -1, INT32_MIN, INT32_MAX, 7};
    return Numbers[Byte() % std::size(Numbers)];
  }
  // CP932 text: ASCII, double-byte characters, a lead byte that may end it; sometimes very long.
  std::string Text() {
    const uint8_t k = Byte();
    std::string s;
    if (k >= 250) {
      s.assign(static_cast<size_t>(k - 249) * 3000, k & 1 ? 'W' : '\x88');
      if (!(k & 1)) s.back() = '\x9F';
      return s;
    }
    for (uint8_t n = k % 24; n > 0 && More(); --n) {
      const uint8_t c = Byte();
      if (c == 0) s += '\n';
      else s += static_cast<char>(c);
    }
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

// A rectangle in 64 bits (right and bottom exclusive), so that the harness's
// own arithmetic cannot overflow on the arguments it passes.
struct Area {
  int64_t left, top, right, bottom;
  bool Holds(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

inline Area ClipArea() { return {ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom}; }
inline Area Anywhere() {
  return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min(),
          std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()};
}

// A surface's pixels (the back buffer's unless told), copied before a call and
// compared after it. They are read from the surface's memory, not through a lock:
// while a font holds the back buffer's device context a lock is refused.
class Guard {
 public:
  void Take(win::IDirectDrawSurface* s = ScreenState.BackBuffer) {
    before_.clear();
    surface_ = s;
    if (!s) return;
    const plat::PixelTarget t = static_cast<plat::display::Surface*>(s)->Target();
    if (!t.Valid()) return;
    width_ = t.width;
    height_ = t.height;
    bytes_ = t.format.Bytes();
    row_ = static_cast<size_t>(width_) * static_cast<size_t>(bytes_);
    before_.resize(row_ * static_cast<size_t>(height_));
    for (int32_t y = 0; y < height_; ++y)
      std::memcpy(&before_[row_ * static_cast<size_t>(y)], t.pixels + static_cast<ptrdiff_t>(y) * t.pitch, row_);
  }
  // Aborts when a pixel outside `allowed` changed since Take.
  void Check(const Area& allowed, const char* call) const {
    if (before_.empty()) return;
    const plat::PixelTarget t = static_cast<plat::display::Surface*>(surface_)->Target();
    if (t.width != width_ || t.height != height_) {
      std::fprintf(stderr, "%s changed the size of a surface\n", call);
      std::abort();
    }
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* now = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch;
      const uint8_t* was = &before_[row_ * static_cast<size_t>(y)];
      if (std::memcmp(now, was, row_) == 0) continue;
      for (int32_t x = 0; x < width_; ++x) {
        if (std::memcmp(now + x * bytes_, was + x * bytes_, static_cast<size_t>(bytes_)) == 0 || allowed.Holds(x, y))
          continue;
        std::fprintf(stderr, "%s wrote (%d, %d) outside (%lld, %lld)-(%lld, %lld)\n", call, x, y,
                     static_cast<long long>(allowed.left), static_cast<long long>(allowed.top),
                     static_cast<long long>(allowed.right), static_cast<long long>(allowed.bottom));
        std::abort();
      }
    }
  }

 private:
  win::IDirectDrawSurface* surface_ = nullptr;
  std::vector<uint8_t> before_;
  int32_t width_ = 0, height_ = 0, bytes_ = 0;
  size_t row_ = 0;
};

// A 24-bit BMP file of w x h pixels in one colour.
inline std::string Bmp24(int32_t w, int32_t h, uint32_t rgb) {
  const int32_t row = (w * 3 + 3) / 4 * 4;
  std::string b(54 + static_cast<size_t>(row) * h, '\0');
  const auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) put(54 + static_cast<size_t>(y) * row + x * 3, rgb, 3);
  return b;
}

// Object 4: 48 x 40 of patterned pixels with 0 and the key colour among them;
// object 5: a 640 x 480 picture. Made once; drawing targets may change them.
inline void MakeObjectsOnce() {
  static bool made = false;
  if (made) return;
  made = true;
  // The overlay's page and backdrop tile, loaded by the calls that use them.
  Write("page.bmp", Bmp24(64, 200, 0x336699));
  Write("tile.bmp", Bmp24(64, 48, 0x996633));
  // The transition tiles: ten 64 x 48 tiles side by side.
  Write("strip.bmp", Bmp24(640, 48, 0x669933));
  omDraw::SetKeyColor(0);
  for (const auto& [w, h] : {std::pair{48, 40}, std::pair{640, 480}}) {
    const int32_t n = omDraw::CreateObject(w, h, 1);
    if (n <= 0) continue;
    win::IDirectDrawSurface* s = DrawObjectTable[n].surface;
    win::DDSURFACEDESC desc;
    if (s->Lock(nullptr, &desc, win::DDLOCK_WAIT, nullptr) != win::DD_OK) continue;
    for (int32_t y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
      for (int32_t x = 0; x < w; ++x) row[x] = (x + y) % 7 == 0 ? 0 : static_cast<uint16_t>(x * 2027 + y * 977);
    }
    s->Unlock(desc.lpSurface);
  }
}

// Between inputs: the clip back to the whole screen, the back buffer to a
// pattern (so that a write of any value shows), the reports forgotten.
inline void ResetBetweenInputs() {
  ForgetReports();
  omDraw::CloseWipe();
  omDraw::SetClipRect(0, 0, ScreenState.ScreenWidth, ScreenState.ScreenHeight);
  omDraw::DrawOpaque(0, 0, 5, 0, 0, 640, 480);
  WipeState = 0;
}

}  // namespace fuzz
