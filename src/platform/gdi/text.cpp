// GDI text over the font engine: fonts as GDI objects, their enumeration,
// and text drawn into device contexts in monochrome, as classic GDI drew it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "font/engine.h"
#include "gdi/dc.h"
#include "plat/text.h"
#include "win/gdi_text.h"

namespace plat::gdi {
namespace {

struct FontObject final : win::GdiObject {
  FontObject() : GdiObject(Kind::Font) {}
  font::Font font;
};

// The font of a context that has none selected: the system's plain Japanese face.
const font::Font& DefaultFont() {
  static const font::Font font = [] {
    win::LOGFONTA lf{};
    lf.lfHeight = 16;
    lf.lfWeight = win::FW_NORMAL;
    lf.lfCharSet = win::SHIFTJIS_CHARSET;
    std::memcpy(lf.lfFaceName, "\x95\x57\x8F\x80\x83\x53\x83\x56\x83\x62\x83\x4E", 12);  // 標準ゴシック
    return font::Font::Create(lf);
  }();
  return font;
}

const font::Font& FontOf(win::HDC dc) {
  if (auto* object = static_cast<FontObject*>(Lookup(dc->font, win::GdiObject::Kind::Font))) return object->font;
  return DefaultFont();
}

win::RECT Intersect(const win::RECT& a, const win::RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Draws one run with its reference point at (x, y), inside `clip` (target coordinates).
template <typename P>
void InkRow(P* __restrict pixels, const uint8_t* __restrict mask, int32_t count, P ink) {
  for (int32_t i = 0; i < count; ++i) pixels[i] = mask[i] ? ink : pixels[i];
}

// A 64-bit coordinate back in 32 bits, held at the limits: the run's own
// rectangles are small, so a held value lies outside them as the true one does.
int32_t Held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void DrawRun(win::HDC dc, const font::Font& font, int32_t x, int32_t y, std::string_view cp932, win::RECT clip) {
  const PixelTarget& target = dc->target;
  clip = Intersect(clip, {0, 0, target.width, target.height});
  if (clip.right <= clip.left || clip.bottom <= clip.top || cp932.empty()) return;
  // The reference point may lie anywhere in 32 bits: the sums between it and
  // the clip are done in 64 bits and kept only once they are back on the target.
  const int64_t ox = x, oy = y;
  const win::RECT local{Held(clip.left - ox), Held(clip.top - oy), Held(clip.right - ox), Held(clip.bottom - oy)};
  const font::TextMask mask = font.Render(Cp932ToUtf32(cp932), &local);
  if (dc->bkMode == win::OPAQUE) {
    const uint32_t back = ColorToPixel(target.format, dc->bkColor);
    for (const win::RECT& cell : mask.cells) {
      const win::RECT r = Intersect({Held(cell.left + ox), Held(cell.top + oy), Held(cell.right + ox),
                                     Held(cell.bottom + oy)},
                                    clip);
      for (int32_t py = r.top; py < r.bottom; ++py)
        for (int32_t px = r.left; px < r.right; ++px) target.Write(px, py, back);
    }
  }
  const uint32_t ink = ColorToPixel(target.format, dc->textColor);
  // The mask's columns inside the clip, then a branch-free select along each row.
  const int64_t mx0 = std::max<int64_t>(0, clip.left - ox - mask.left);
  const int64_t mx1 = std::min<int64_t>(mask.width, clip.right - ox - mask.left);
  if (mx1 <= mx0) return;
  for (int32_t my = 0; my < mask.height; ++my) {
    const int64_t py = oy + mask.top + my;
    if (py < clip.top || py >= clip.bottom) continue;
    const uint8_t* row = mask.pixels.data() + static_cast<size_t>(my) * static_cast<size_t>(mask.width);
    uint8_t* line = target.pixels + static_cast<ptrdiff_t>(py) * target.pitch;
    const auto px = static_cast<ptrdiff_t>(ox + mask.left + mx0);  // inside the clip, so inside the row
    const auto n = static_cast<int32_t>(mx1 - mx0);
    if (target.format.bits == 32)
      InkRow(reinterpret_cast<uint32_t*>(line) + px, row + mx0, n, ink);
    else
      InkRow(reinterpret_cast<uint16_t*>(line) + px, row + mx0, n, static_cast<uint16_t>(ink));
  }
}

bool Drawable(win::HDC dc) { return dc && IsLiveDC(dc) && dc->target.Valid(); }

}  // namespace
}  // namespace plat::gdi

namespace win {

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return nullptr;
  auto object = std::make_unique<plat::gdi::FontObject>();
  object->font = plat::font::Font::Create(*logFont);
  if (!object->font.Valid()) return nullptr;  // no usable font installed
  return plat::gdi::Adopt(std::move(object));
}

int32_t EnumFontFamiliesExA(HDC, const LOGFONTA* filter, FONTENUMPROCA proc, LPARAM data, DWORD) {
  if (!proc) return 0;
  const bool anyFace = !filter || filter->lfFaceName[0] == '\0';
  const bool anySet = !filter || filter->lfCharSet == DEFAULT_CHARSET;
  int32_t result = 1;
  for (const LOGFONTA& family : plat::font::Families()) {
    if (!anyFace && std::strncmp(family.lfFaceName, filter->lfFaceName, sizeof family.lfFaceName) != 0) continue;
    if (!anySet && family.lfCharSet != filter->lfCharSet) continue;
    result = proc(&family, nullptr, TRUETYPE_FONTTYPE, data);
    if (result == 0) break;
  }
  return result;
}

BOOL TextOutA(HDC dc, int32_t x, int32_t y, const char* text, int32_t length) {
  if (!plat::gdi::Drawable(dc) || !text || length < 0) return FALSE;
  plat::gdi::DrawRun(dc, plat::gdi::FontOf(dc), x, y, std::string_view(text, static_cast<size_t>(length)),
                     {0, 0, dc->target.width, dc->target.height});
  return TRUE;
}

int32_t DrawTextA(HDC dc, const char* text, int32_t length, RECT* rect, UINT format) {
  if (!dc || !plat::gdi::IsLiveDC(dc) || !text || !rect) return 0;
  const std::string_view cp932(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  const plat::font::Font& font = plat::gdi::FontOf(dc);
  const auto measure = [&](std::string_view piece) { return font.Measure(plat::Cp932ToUtf32(piece)).cx; };
  const plat::font::TextLayout layout = plat::font::LayoutText(cp932, *rect, format, font.GetMetrics().height, measure);
  if (format & DT_CALCRECT) {
    *rect = layout.bounds;
    return layout.height;
  }
  if (dc->target.Valid()) {
    for (const plat::font::PlacedLine& line : layout.lines) {
      const std::string_view piece = std::string_view(layout.text).substr(line.begin, line.end - line.begin);
      plat::gdi::DrawRun(dc, font, line.x, line.y, piece, *rect);
    }
  }
  return layout.height;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int32_t length, SIZE* size) {
  if (!dc || !plat::gdi::IsLiveDC(dc) || !text || !size || length < 0) return FALSE;
  *size = plat::gdi::FontOf(dc).Measure(plat::Cp932ToUtf32(std::string_view(text, static_cast<size_t>(length))));
  return TRUE;
}

}  // namespace win
