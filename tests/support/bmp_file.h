// Reading the 24-bit BMP files the program writes (captures) and ships (its pictures).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testgame {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<Rgb> pixels;  // top row first
  Rgb At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool Valid() const { return width > 0 && height > 0; }
};

// An uncompressed 24-bit BMP (bottom-up or top-down); invalid on anything else.
Picture ReadBmp24(const std::string& path);

// True when every channel differs by at most `tolerance`.
bool Near(Rgb a, Rgb b, int32_t tolerance);

}  // namespace testgame
