// Filling and reading whole surfaces through one lock, for the effect tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "om/om.h"

namespace effecttest {

using PixelFn = std::function<uint16_t(int32_t x, int32_t y)>;

inline void FillSurface(win::IDirectDrawSurface* s, const PixelFn& f) {
  win::DDSURFACEDESC d;
  ASSERT_EQ(s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr), win::DD_OK);
  for (uint32_t y = 0; y < d.dwHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch);
    for (uint32_t x = 0; x < d.dwWidth; ++x) row[x] = f(static_cast<int32_t>(x), static_cast<int32_t>(y));
  }
  s->Unlock(d.lpSurface);
}

// A new object of w × h filled with f.
inline int32_t MakeObject(int32_t w, int32_t h, const PixelFn& f) {
  const int32_t n = omDraw::CreateObject(w, h, 2);
  EXPECT_GT(n, 0);
  if (n > 0) FillSurface(DrawObjectTable[n].surface, f);
  return n;
}

inline void FillBack(const PixelFn& f) { FillSurface(ScreenState.BackBuffer, f); }
inline void FillBack(uint16_t v) {
  FillBack([v](int32_t, int32_t) { return v; });
}

// A copy of the back buffer's 16-bit pixels, read through one lock.
struct Snapshot {
  int32_t width = 0, height = 0;
  std::vector<uint16_t> pixels;
  uint16_t operator()(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot Back() {
  Snapshot out;
  win::DDSURFACEDESC d;
  if (ScreenState.BackBuffer->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return out;
  out.width = static_cast<int32_t>(d.dwWidth);
  out.height = static_cast<int32_t>(d.dwHeight);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int32_t y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch);
    for (int32_t x = 0; x < out.width; ++x) out.pixels[static_cast<size_t>(y) * out.width + x] = row[x];
  }
  ScreenState.BackBuffer->Unlock(d.lpSurface);
  return out;
}

// A source pixel that names its own position: never 0, distinct per (x, y) up to 255 × 255.
inline uint16_t Coded(int32_t x, int32_t y) { return static_cast<uint16_t>(((y + 1) << 8) | (x + 1)); }

}  // namespace effecttest
