// Device contexts (desktop, surface, memory), GDI objects and the pixel
// formats with their COLORREF conversions.
#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "ddraw/internal.h"
#include "gdi/dc.h"
#include "user/video_driver.h"
#include "plat/options.h"

namespace plat {

// Converts COLORREFs to raw pixels and back through a format's channel masks, and keeps the handle
// tables behind the GDI calls. A handle is the object's own address, so calls look it up in one
// shared registry before following it, and an unknown handle fails instead of being dereferenced.
// Objects enter through Adopt, which makes the registry their owner. Selecting a bitmap into a
// memory DC points the DC's target at the bitmap's pixels, and the bitmap's selected flag then
// blocks deletion or a second DC until it is replaced or the DC is deleted.
PixelFormat FormatForBits(int32_t bits) {
  switch (bits) {
    case 15: return Rgb555;
    case 32: return Xrgb8888;
    default: return Rgb565;
  }
}

PixelFormat DesktopFormat() { return FormatForBits(CurrentOptions().desktopBits); }

namespace {

struct Channel {
  int32_t shift = 0, width = 0;
};
// The bit count equals the field's width only for a contiguous mask: 0x07E0 gives shift 5, width
// 6. A zero mask returns early with width 0, which the callers test before using the shift.
Channel Split(uint32_t mask) {
  if (mask == 0) return {};
  return {std::countr_zero(mask), std::popcount(mask)};
}
uint32_t Place(uint32_t mask, uint8_t value8) {
  const Channel c = Split(mask);
  if (c.width == 0) return 0;
  // In 5-6-5 red, 0xFF becomes 0xFF >> 3 = 0x1F, then << 11 = 0xF800. Fields wider than 8 bits are
  // padded with zeros below instead.
  return (c.width >= 8 ? static_cast<uint32_t>(value8) << (c.width - 8) : value8 >> (8 - c.width)) << c.shift;
}
// Leaves the low bits zero, so a full 5-bit field 0x1F reads as 0xF8, not 0xFF.
uint8_t TopBits(uint32_t mask, uint32_t pixel) {
  const Channel c = Split(mask);
  if (c.width == 0) return 0;
  const uint32_t v = (pixel & mask) >> c.shift;
  return static_cast<uint8_t>(c.width >= 8 ? v >> (c.width - 8) : v << (8 - c.width));
}
uint8_t Expanded(uint32_t mask, uint32_t pixel) {
  const Channel c = Split(mask);
  if (c.width == 0) return 0;
  if (c.width >= 8) return TopBits(mask, pixel);
  const uint32_t v = (pixel & mask) >> c.shift;
  uint32_t out = 0;
  // Repeats the field until at least 8 bits are filled. A 5-bit 0x10 is written twice, giving the
  // 10 bits 1000010000.
  for (int32_t filled = 0; filled < 8; filled += c.width) out = (out << c.width) | v;
  // The division rounds 8 up to a whole number of fields, the bits filled above; the surplus is
  // shifted out. For width 5 that is 10 - 8 = 2, so 1000010000 becomes 0x84, and 0x1F reaches the
  // full 0xFF.
  return static_cast<uint8_t>(out >> ((8 + c.width - 1) / c.width * c.width - 8));
}

}  // namespace

uint32_t ColorToPixel(const PixelFormat& f, win::COLORREF colour) {
  return Place(f.red, win::GetRValue(colour)) | Place(f.green, win::GetGValue(colour)) |
         Place(f.blue, win::GetBValue(colour));
}

// A round trip through a 16-bit format loses low bits: white 0xFFFFFF becomes 0xFFFF in 5-6-5 and
// comes back as 0xF8FCF8.
win::COLORREF PixelToColor(const PixelFormat& f, uint32_t pixel) {
  return win::RGB(TopBits(f.red, pixel), TopBits(f.green, pixel), TopBits(f.blue, pixel));
}

void PixelToRgb8(const PixelFormat& f, uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = Expanded(f.red, pixel);
  g = Expanded(f.green, pixel);
  b = Expanded(f.blue, pixel);
}

// No bounds check: the caller must keep x and y inside the target. memcpy avoids any alignment or
// aliasing demand on the byte buffer.
uint32_t PixelTarget::Read(int32_t x, int32_t y) const {
  const uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * format.Bytes();
  if (format.bits == 32) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void PixelTarget::Write(int32_t x, int32_t y, uint32_t pixel) const {
  uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * format.Bytes();
  if (format.bits == 32) {
    std::memcpy(p, &pixel, 4);
  } else {
    const uint16_t v = static_cast<uint16_t>(pixel);
    std::memcpy(p, &v, 2);
  }
}

namespace gdi {
namespace {

// The two vectors own what they hold, while liveDCs only borrows addresses, since it also lists
// DCs owned elsewhere, such as the static desktop one.
struct Registry {
  std::vector<std::unique_ptr<win::GdiObject>> objects;
  std::vector<std::unique_ptr<win::DeviceContext>> memoryDCs;
  std::unordered_set<win::HDC> liveDCs;
};
Registry& Objects() {
  static Registry r;
  return r;
}

// Compares addresses only, so a stale handle can be passed in without being read.
win::GdiObject* Find(win::HGDIOBJ handle) {
  if (!handle) return nullptr;
  for (auto& o : Objects().objects)
    if (o.get() == handle) return o.get();
  return nullptr;
}

}  // namespace

win::HGDIOBJ Adopt(std::unique_ptr<win::GdiObject> object) {
  win::HGDIOBJ h = object.get();
  Objects().objects.push_back(std::move(object));
  return h;
}

win::GdiObject* Lookup(win::HGDIOBJ handle, win::GdiObject::Kind kind) {
  win::GdiObject* o = Find(handle);
  return o && o->kind == kind ? o : nullptr;
}

// Stock objects survive because GetStockObject keeps their handles in its own cache. The desktop
// DC drops out of the live set here and returns with the next GetDC.
void ResetObjects() {
  Objects().memoryDCs.clear();
  Objects().liveDCs.clear();
  std::erase_if(Objects().objects, [](const auto& o) { return !o->stock; });
  for (auto& o : Objects().objects)
    if (auto* b = dynamic_cast<Bitmap*>(o.get())) b->selected = false;
}

std::unique_ptr<win::DeviceContext> MakeTargetDC(const PixelTarget& target) {
  auto dc = std::make_unique<win::DeviceContext>();
  dc->kind = win::DeviceContext::Kind::Surface;
  dc->target = target;
  return dc;
}

bool IsLiveDC(win::HDC dc) { return dc && Objects().liveDCs.contains(dc); }
void Register(win::HDC dc) { Objects().liveDCs.insert(dc); }
void Unregister(win::HDC dc) { Objects().liveDCs.erase(dc); }

}  // namespace gdi
}  // namespace plat

namespace win {

HDC GetDC(HWND) {
  static DeviceContext desktop;
  // Repeated on every call because ResetObjects empties the live set; inserting it twice is
  // harmless. All callers share this one DC, so colours and objects set on it persist.
  plat::gdi::Register(&desktop);
  return &desktop;
}

int32_t ReleaseDC(HWND, HDC) { return 1; }

int32_t GetDeviceCaps(HDC, int32_t index) {
  switch (index) {
    case BITSPIXEL: return plat::display::CurrentBits();
    case PLANES: return 1;
    case HORZRES: return plat::Video().DesktopSize().cx;
    case VERTRES: return plat::Video().DesktopSize().cy;
    default: return 0;
  }
}

HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = DeviceContext::Kind::Memory;
  // The raw pointer is taken before the move, which leaves dc empty.
  HDC h = dc.get();
  plat::gdi::Objects().memoryDCs.push_back(std::move(dc));
  plat::gdi::Register(h);
  return h;
}

// Only DCs from CreateCompatibleDC are in this list, so the desktop and surface DCs yield FALSE.
// The bitmap is released before the erase, which frees the DC and ends any use of dc.
BOOL DeleteDC(HDC dc) {
  auto& list = plat::gdi::Objects().memoryDCs;
  const auto it = std::find_if(list.begin(), list.end(), [dc](const auto& p) { return p.get() == dc; });
  if (it == list.end()) return FALSE;
  if (auto* b = static_cast<plat::gdi::Bitmap*>(plat::gdi::Lookup(dc->bitmap, GdiObject::Kind::Bitmap)))
    b->selected = false;
  plat::gdi::Unregister(dc);
  list.erase(it);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!plat::gdi::IsLiveDC(dc)) return nullptr;
  GdiObject* o = plat::gdi::Find(object);
  if (!o) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (o->kind) {
    case GdiObject::Kind::Pen: previous = dc->pen; dc->pen = object; break;
    case GdiObject::Kind::Brush: previous = dc->brush; dc->brush = object; break;
    case GdiObject::Kind::Font: previous = dc->font; dc->font = object; break;
    case GdiObject::Kind::Bitmap: {
      auto* b = static_cast<plat::gdi::Bitmap*>(o);
      // Selecting the bitmap this DC already holds is allowed; one held by another DC is refused.
      if (dc->kind != DeviceContext::Kind::Memory || (b->selected && dc->bitmap != object)) return nullptr;
      // The old bitmap is cleared before the new one is marked, so reselecting the same bitmap
      // still ends with its flag set.
      if (auto* old = static_cast<plat::gdi::Bitmap*>(plat::gdi::Lookup(dc->bitmap, GdiObject::Kind::Bitmap)))
        old->selected = false;
      previous = dc->bitmap;
      dc->bitmap = object;
      b->selected = true;
      // The target holds a raw pointer into the bitmap's pixels, so that vector must not be
      // resized while selected.
      dc->target = b->Target();
      break;
    }
  }
  // A DC starts with the stock objects selected; hand those out as the previous ones.
  if (!previous) {
    switch (o->kind) {
      case GdiObject::Kind::Pen: previous = GetStockObject(BLACK_PEN); break;
      case GdiObject::Kind::Brush: previous = GetStockObject(WHITE_BRUSH); break;
      default: break;
    }
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = plat::gdi::Find(object);
  if (!o || o->stock) return FALSE;
  // Deleting a selected bitmap would leave its DC's target pointing at freed pixels.
  if (auto* b = dynamic_cast<plat::gdi::Bitmap*>(o); b && b->selected) return FALSE;
  std::erase_if(plat::gdi::Objects().objects, [o](const auto& p) { return p.get() == o; });
  return TRUE;
}

// Describes the 32-bit copy in memory, not the source file's depth: a 10-pixel row reports 40
// bytes. Handles of other kinds return 0.
int32_t GetObjectA(HGDIOBJ object, int32_t size, void* out) {
  auto* b = static_cast<plat::gdi::Bitmap*>(plat::gdi::Lookup(object, GdiObject::Kind::Bitmap));
  if (!b || !out || size < static_cast<int32_t>(sizeof(BITMAP))) return 0;
  BITMAP bm;
  bm.bmWidth = b->width;
  bm.bmHeight = b->height;
  bm.bmWidthBytes = b->width * 4;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 32;
  bm.bmBits = b->pixels.data();
  std::memcpy(out, &bm, sizeof bm);
  return static_cast<int32_t>(sizeof bm);
}

HPEN CreatePen(int32_t style, int32_t width, COLORREF colour) {
  auto p = std::make_unique<plat::gdi::Pen>();
  p->style = style;
  // A width of 0 or less becomes 1.
  p->width = std::max(1, width);
  p->colour = colour & 0xFFFFFF;
  return plat::gdi::Adopt(std::move(p));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  auto b = std::make_unique<plat::gdi::Brush>();
  b->style = lb->lbStyle;
  b->colour = lb->lbColor & 0xFFFFFF;
  b->hatch = static_cast<int32_t>(lb->lbHatch);
  return plat::gdi::Adopt(std::move(b));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  const LOGBRUSH lb{BS_SOLID, colour, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int32_t hatch, COLORREF colour) {
  const LOGBRUSH lb{BS_HATCHED, colour, static_cast<uintptr_t>(hatch)};
  return CreateBrushIndirect(&lb);
}

HGDIOBJ GetStockObject(int32_t index) {
  struct Stock {
    int32_t index;
    HGDIOBJ handle;
  };
  // Each stock object is made once, on first request, so equal indexes give equal handles.
  static std::vector<Stock> made;
  for (const Stock& s : made)
    if (s.index == index) return s.handle;
  std::unique_ptr<GdiObject> o;
  switch (index) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: {
      auto b = std::make_unique<plat::gdi::Brush>();
      b->style = index == NULL_BRUSH ? BS_NULL : BS_SOLID;
      b->colour = index == WHITE_BRUSH ? 0xFFFFFF : 0;
      o = std::move(b);
      break;
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
      auto p = std::make_unique<plat::gdi::Pen>();
      p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
      p->colour = index == WHITE_PEN ? 0xFFFFFF : 0;
      o = std::move(p);
      break;
    }
    default: return nullptr;
  }
  // Set before the handle is given out, since this flag is what makes DeleteObject and
  // ResetObjects spare the object.
  o->stock = true;
  HGDIOBJ h = plat::gdi::Adopt(std::move(o));
  made.push_back({index, h});
  return h;
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
  if (!plat::gdi::IsLiveDC(dc)) return CLR_INVALID;
  // Masking to 24 bits keeps a stored colour from ever equalling CLR_INVALID, the failure result.
  return std::exchange(dc->textColor, c & 0xFFFFFF);
}
COLORREF GetTextColor(HDC dc) { return plat::gdi::IsLiveDC(dc) ? dc->textColor : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF c) {
  if (!plat::gdi::IsLiveDC(dc)) return CLR_INVALID;
  return std::exchange(dc->bkColor, c & 0xFFFFFF);
}
COLORREF GetBkColor(HDC dc) { return plat::gdi::IsLiveDC(dc) ? dc->bkColor : CLR_INVALID; }
int32_t SetBkMode(HDC dc, int32_t mode) {
  // An unknown mode leaves the DC unchanged; 0 is neither mode, so it can signal failure.
  if (!plat::gdi::IsLiveDC(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}
int32_t GetBkMode(HDC dc) { return plat::gdi::IsLiveDC(dc) ? dc->bkMode : 0; }
int32_t SetPolyFillMode(HDC dc, int32_t mode) {
  if (!plat::gdi::IsLiveDC(dc) || (mode != ALTERNATE && mode != WINDING)) return 0;
  return std::exchange(dc->polyFillMode, mode);
}

}  // namespace win
