// GDI drawing on the back buffer, pixel access, copying the screen into an
// object, saving it as a 24-bit BMP, and the transition and overlay pictures.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "om/display.h"
#include "om/effects.h"
#include "om/shell.h"
#include "om/sprites.h"
#include "pixels/object_surface.h"
#include "win/crt.h"

namespace {

// Drawing functions here hand their pen, brush and one drawing step to WithBackBufferDC, which
// borrows a context from the back buffer for that single call. BeginGdi and EndGdi instead hold
// one context in SharedDC across several calls by the caller. DirectDraw lends a surface's context
// to one user at a time, so EndGdi must come before the single-call functions, GrabScreen or
// SaveScreen. SaveScreen reads the locked pixels directly, and the picture setters at the end go
// through the object table.
win::HDC SharedDC = nullptr;

// One GDI operation on the back buffer: the context, a pen and a brush made for
// the call, and everything put back and deleted afterwards.
template <typename Draw>
int32_t WithBackBufferDC(win::HGDIOBJ pen, win::HGDIOBJ brush, Draw draw) {
  win::HDC dc = nullptr;
  win::IDirectDrawSurface* s = ScreenState.BackBuffer;
  // Without a context nothing is drawn, and the caller hears why (0 would read as success).
  const win::HRESULT got = s ? s->GetDC(&dc) : win::DDERR_INVALIDOBJECT;
  if (win::FAILED(got)) {
    // The caller created the pen and brush just for this call and keeps no handle, so they are
    // deleted here even though nothing was drawn.
    if (pen) win::DeleteObject(pen);
    if (brush) win::DeleteObject(brush);
    return got;
  }
  win::HGDIOBJ oldPen = pen ? win::SelectObject(dc, pen) : nullptr;
  win::HGDIOBJ oldBrush = brush ? win::SelectObject(dc, brush) : nullptr;
  draw(dc);
  // The old objects go back first, because GDI does not delete a pen or brush properly while it is
  // selected.
  if (oldPen) win::SelectObject(dc, oldPen);
  if (oldBrush) win::SelectObject(dc, oldBrush);
  if (pen) win::DeleteObject(pen);
  if (brush) win::DeleteObject(brush);
  return s->ReleaseDC(dc);
}

// Stores the lowest byte first, as BMP fields require: 2834 is 0x0B12 and becomes 12 0B 00 00 in
// four bytes. The vector must already reach at + bytes, since nothing is grown here.
void PutLE(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

namespace omDraw {

// Returns null without a back buffer. The context belongs to the surface, so it is given back
// through EndGdi and not deleted.
win::HDC BeginGdi() {
  // A second call before EndGdi keeps the context already held, so EndGdi can still give it back.
  if (SharedDC) return SharedDC;
  if (ScreenState.BackBuffer) ScreenState.BackBuffer->GetDC(&SharedDC);
  return SharedDC;
}

int32_t EndGdi() {
  if (!ScreenState.BackBuffer || !SharedDC) return win::DDERR_INVALIDPARAMS;
  const int32_t hr = ScreenState.BackBuffer->ReleaseDC(SharedDC);
  SharedDC = nullptr;
  return hr;
}

// Inverting the same box a second time brings the old pixels back. The right and bottom edges are
// not included.
int32_t InvertBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return WithBackBufferDC(nullptr, nullptr, [&](win::HDC dc) {
    const win::RECT r{left, top, right, bottom};
    win::InvertRect(dc, &r);
  });
}

// Each call borrows and returns a context for one pixel; for many pixels, drawing between BeginGdi
// and EndGdi avoids that cost.
int32_t PutPixel(int32_t x, int32_t y, win::COLORREF colour) {
  return WithBackBufferDC(nullptr, nullptr, [&](win::HDC dc) { win::SetPixel(dc, x, y, colour); });
}

void GetPixelRgb(int32_t x, int32_t y, int32_t* red, int32_t* green, int32_t* blue) {
  // Stays 0 when no context is available, so the caller then receives black. A COLORREF holds red
  // in its lowest byte: 0x00204080 gives red 128, green 64 and blue 32. Any of the three pointers
  // may be null.
  win::COLORREF c = 0;
  WithBackBufferDC(nullptr, nullptr, [&](win::HDC dc) { c = win::GetPixel(dc, x, y); });
  if (red) *red = static_cast<int32_t>(c & 0xFF);
  if (green) *green = static_cast<int32_t>((c >> 8) & 0xFF);
  if (blue) *blue = static_cast<int32_t>((c >> 16) & 0xFF);
}

int32_t DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, win::COLORREF colour, int32_t penWidth) {
  return WithBackBufferDC(win::CreatePen(win::PS_SOLID, penWidth, colour), nullptr, [&](win::HDC dc) {
    win::MoveToEx(dc, x1, y1, nullptr);
    // LineTo leaves out the end point itself, so with a one-pixel pen the pixel at x2, y2 is not
    // drawn.
    win::LineTo(dc, x2, y2);
  });
}

void DrawBox(int32_t left, int32_t top, int32_t right, int32_t bottom, win::COLORREF fill, win::COLORREF outline,
             int32_t penWidth) {
  const win::LOGBRUSH lb{win::BS_SOLID, fill, 0};
  WithBackBufferDC(win::CreatePen(win::PS_SOLID, penWidth, outline), win::CreateBrushIndirect(&lb),
                   [&](win::HDC dc) { win::Rectangle(dc, left, top, right, bottom); });
}

int32_t DrawPolygon(const win::POINT* points, int32_t count, win::COLORREF colour, win::COLORREF background,
                    int32_t penWidth, int32_t fillMode) {
  // Mode 0 draws only the outline; other modes fill with a diagonal cross hatch in the outline's
  // colour.
  const win::LOGBRUSH lb{fillMode == 0 ? win::BS_HOLLOW : win::BS_HATCHED, colour,
                         static_cast<uintptr_t>(win::HS_DIAGCROSS)};
  return WithBackBufferDC(win::CreatePen(win::PS_SOLID, penWidth, colour), win::CreateBrushIndirect(&lb),
                          [&](win::HDC dc) {
                            // Mode 2 lets the picture show through between the hatch lines;
                            // otherwise the gaps take the background colour.
                            if (fillMode == 2) win::SetBkMode(dc, win::TRANSPARENT);
                            else win::SetBkColor(dc, background);
                            win::Polygon(dc, points, count);
                          });
}

int32_t DrawBezier(const win::POINT* points, int32_t count, win::COLORREF colour, int32_t penWidth) {
  return WithBackBufferDC(win::CreatePen(win::PS_SOLID, penWidth, colour), nullptr, [&](win::HDC dc) {
    // GDI expects one starting point and three more for each curve, so 4 or 7 points draw one or
    // two curves. The check also keeps a negative count from turning into a huge unsigned one.
    if (count > 0) win::PolyBezier(dc, points, static_cast<win::DWORD>(count));
  });
}

win::HRESULT GrabScreen(int32_t object, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  win::IDirectDrawSurface* target = pixels::SurfaceOf(object);
  if (!target || !ScreenState.BackBuffer) return win::DDERR_INVALIDOBJECT;
  const win::RECT r{left, top, right, bottom};
  // BltFast neither stretches nor clips, so the region must lie inside the back buffer and fit the
  // object from its top left corner.
  const win::HRESULT hr = target->BltFast(0, 0, ScreenState.BackBuffer, &r, win::DDBLTFAST_WAIT);
  // Nothing was copied in this case. The surfaces are restored and DDERR_SURFACELOST is returned,
  // so the caller must draw the screen again before another try.
  if (hr == win::DDERR_SURFACELOST) return RestoreObjects();
  return hr;
}

int32_t SaveScreen(const char* name, int32_t width, int32_t height) {
  if (width < 0 || height < 0) return 0;  // no region at all; an empty one still gets its header-only file
  // The BMP's sizes are 32-bit fields: a region whose file would not fit them is refused
  // (it would also take hours to write black rows beyond the back buffer).
  const uint64_t rowBytes64 = (uint64_t{static_cast<uint32_t>(width)} * 3 + 3) / 4 * 4;
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, so 5 by 2
  // pixels make 58 + 32 = 90 bytes. The sum is done in 64 bits, and once it passes, the 32-bit
  // products below cannot wrap.
  if (58 + rowBytes64 * static_cast<uint32_t>(height) > UINT32_MAX) return 0;
  const auto rowBytes = static_cast<uint32_t>(rowBytes64);
  std::vector<uint8_t> head(58, 0);
  head[0] = 'B';
  head[1] = 'M';
  PutLE(head, 2, 58 + rowBytes * static_cast<uint32_t>(height), 4);
  // Tells readers where the pixels begin. The two headers take 14 + 40 = 54 bytes, and the
  // remaining 4 stay zero.
  PutLE(head, 10, 58, 4);
  PutLE(head, 14, 40, 4);
  PutLE(head, 18, static_cast<uint32_t>(width), 4);
  PutLE(head, 22, static_cast<uint32_t>(height), 4);
  PutLE(head, 26, 1, 2);
  PutLE(head, 28, 24, 2);
  PutLE(head, 34, rowBytes * static_cast<uint32_t>(height), 4);
  PutLE(head, 38, 2834, 4);
  PutLE(head, 42, 2834, 4);
  win::IDirectDrawSurface* s = ScreenState.BackBuffer;
  if (!s) return 0;
  win::DDSURFACEDESC desc;
  // From here on the surface is locked, and every path must reach the Unlock at the end.
  if (s->Lock(nullptr, &desc, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return 0;
  // Pixels of the region beyond the back buffer are stored black instead of read past its memory.
  const int32_t w = std::min<int32_t>(width, static_cast<int32_t>(desc.dwWidth));
  const int32_t h = static_cast<int32_t>(desc.dwHeight);
  const int32_t reported = omSystem::GetDisplayBits();
  // 15-bit and 16-bit pixels both take two bytes, so they share one branch.
  const int32_t depth = reported == 15 ? 16 : reported;
  if (depth == 16 || depth == 32) {
    const std::string path = std::string(ExeDirectory(0)) + (name ? name : "");
    if (std::FILE* f = win::fopen(path.c_str(), "wb")) {
      std::fwrite(head.data(), 1, head.size(), f);
      std::vector<uint8_t> row(rowBytes, 0);
      // A positive height in the header means the bottom row is stored first.
      for (int32_t y = height - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        if (row.empty()) continue;  // width 0: the header alone
        if (y >= h) {
          std::fwrite(row.data(), 1, row.size(), f);
          continue;
        }
        // Rows are lPitch bytes apart, which may be more than the visible pixels take.
        const auto* line = static_cast<const uint8_t*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
        for (int32_t x = 0; x < w; ++x) {
          uint8_t* out = &row[static_cast<size_t>(x) * 3];
          if (depth == 16) {
            uint16_t p;
            std::memcpy(&p, line + x * 2, 2);
            // The raw pixel is the table index. Multiplying by 8 moves a 5-bit channel up to 8
            // bits, so 31 becomes 248. BMP wants the bytes as blue, green, red.
            const PixelSplit& c = PixelSplitTable[p];
            out[0] = static_cast<uint8_t>(c.blue * 8);
            out[1] = static_cast<uint8_t>(c.green * 8);
            out[2] = static_cast<uint8_t>(c.red * 8);
          } else {
            uint32_t v;
            std::memcpy(&v, line + x * 4, 4);
            out[0] = static_cast<uint8_t>((v >> ScreenState.BlueShift) & 0xFF);
            out[1] = static_cast<uint8_t>((v >> ScreenState.GreenShift) & 0xFF);
            out[2] = static_cast<uint8_t>((v >> ScreenState.RedShift) & 0xFF);
          }
        }
        std::fwrite(row.data(), 1, row.size(), f);
      }
      std::fclose(f);
    }
  }
  s->Unlock(desc.lpSurface);
  return 1;
}

int32_t SetTransitionTiles(const char* name) {
  // Loading applies the key setting, so black must be made the transparent colour beforehand. The
  // setting stays in force for later loads.
  SetKeyColor(0);
  TransitionState.TileObject = LoadObject(name, 2);
  return TransitionState.TileObject;
}

void SetOverlayPage(const char* pageName, const char* tileName, int32_t pageHeight) {
  SetKeyColor(0);
  if (OverlayState.PageObject == 0) {
    OverlayState.PageObject = LoadObject(pageName, 2);
    OverlayState.BackdropObject = LoadObject(tileName, 2);
  } else {
    // Later pages replace the pictures in the entries already held, so the two object numbers stay
    // the same and no further entries are used.
    SwapObject(pageName, OverlayState.PageObject, 2);
    SwapObject(tileName, OverlayState.BackdropObject, 2);
  }
  OverlayState.ScrollY = 0.0f;
  OverlayState.PageHeight = pageHeight;
}

}  // namespace omDraw
