// Device contexts, GDI objects and pixel formats of the layer, shared by the
// surface, drawing, bitmap and text code. Nothing above the layer sees this.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "win/gdi.h"

namespace plat {

// A raw RGB pixel layout: 16 bits (5-6-5 or 5-5-5) or 32 bits (8-8-8 in a word).
struct PixelFormat {
  int32_t bits = 16;
  uint32_t red = 0xF800, green = 0x07E0, blue = 0x001F;
  int32_t Bytes() const { return bits / 8; }
  friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};
constexpr PixelFormat Rgb565{16, 0xF800, 0x07E0, 0x001F};
constexpr PixelFormat Rgb555{16, 0x7C00, 0x03E0, 0x001F};
constexpr PixelFormat Xrgb8888{32, 0xFF0000, 0x00FF00, 0x0000FF};
// The format of a desktop of 15, 16 or 32 bits (anything else counts as 16).
PixelFormat FormatForBits(int32_t desktopBits);
// The virtual desktop's format (--desktop-bits).
PixelFormat DesktopFormat();

// COLORREF (0x00BBGGRR) to a raw pixel: each channel keeps its top bits.
uint32_t ColorToPixel(const PixelFormat& format, win::COLORREF colour);
// Raw pixel to COLORREF: each channel's bits moved to the top of its byte, as GDI reads a 16-bit screen.
win::COLORREF PixelToColor(const PixelFormat& format, uint32_t pixel);
// Raw pixel to 8-bit channels with the low bits filled from the top ones (what a display shows).
void PixelToRgb8(const PixelFormat& format, uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);

// A pixel buffer the drawing code writes into: a surface's or a bitmap's memory.
struct PixelTarget {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0;
  int32_t pitch = 0;  // bytes from one row to the next
  PixelFormat format{};
  bool Valid() const { return pixels && width > 0 && height > 0; }
  uint32_t Read(int32_t x, int32_t y) const;
  void Write(int32_t x, int32_t y, uint32_t pixel) const;
};

}  // namespace plat

// GDI objects. The text code adds its font kind by deriving from GdiObject
// with Kind::Font.
struct win::GdiObject {
  enum class Kind { Pen, Brush, Bitmap, Font };
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;  // stock objects are never deleted
};

namespace plat::gdi {

struct Pen final : win::GdiObject {
  Pen() : GdiObject(Kind::Pen) {}
  int32_t style = win::PS_SOLID;
  int32_t width = 1;
  win::COLORREF colour = 0;
};

struct Brush final : win::GdiObject {
  Brush() : GdiObject(Kind::Brush) {}
  win::UINT style = win::BS_SOLID;
  win::COLORREF colour = 0;
  int32_t hatch = 0;
};

// A device-independent bitmap: 32-bit pixels 0x00RRGGBB, top row first.
struct Bitmap final : win::GdiObject {
  Bitmap() : GdiObject(Kind::Bitmap) {}
  int32_t width = 0, height = 0;
  int32_t sourceBits = 32;  // bits per pixel of the file it came from
  std::vector<uint32_t> pixels;
  bool selected = false;  // a bitmap lives in at most one memory DC
  PixelTarget Target() {
    return {reinterpret_cast<uint8_t*>(pixels.data()), width, height, width * 4, Xrgb8888};
  }
};

// Takes ownership of a new object and returns its handle.
win::HGDIOBJ Adopt(std::unique_ptr<win::GdiObject> object);
// The object behind a handle if it is alive and of that kind, else null.
win::GdiObject* Lookup(win::HGDIOBJ handle, win::GdiObject::Kind kind);
void ResetObjects();

}  // namespace plat::gdi

struct win::DeviceContext {
  enum class Kind { Desktop, Surface, Memory };
  Kind kind = Kind::Desktop;
  plat::PixelTarget target{};  // empty for the desktop and a memory DC without a bitmap
  win::POINT position{};
  win::HGDIOBJ pen = nullptr;     // null: the stock black pen
  win::HGDIOBJ brush = nullptr;   // null: the stock white brush
  win::HGDIOBJ bitmap = nullptr;  // memory DCs only
  win::HGDIOBJ font = nullptr;    // the text code's font; null: its default font
  win::COLORREF textColor = 0x000000;
  win::COLORREF bkColor = 0xFFFFFF;
  int32_t bkMode = win::OPAQUE;
  int32_t polyFillMode = win::ALTERNATE;
};

namespace plat::gdi {

// A device context drawing into a pixel target (a surface's GetDC); owned by the caller.
std::unique_ptr<win::DeviceContext> MakeTargetDC(const PixelTarget& target);
// True when `dc` is one the layer handed out and has not deleted.
bool IsLiveDC(win::HDC dc);
void Register(win::HDC dc);
void Unregister(win::HDC dc);

}  // namespace plat::gdi
