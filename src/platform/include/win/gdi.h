// GDI-shaped device contexts and drawing, with the classic rules: no
// anti-aliasing, right and bottom edges exclusive, line end points not drawn.
#pragma once
#include "win/types.h"

namespace win {

struct DeviceContext;
using HDC = DeviceContext*;
using HBITMAP = GdiObject*;
using HPEN = GdiObject*;
using HFONT = GdiObject*;

constexpr int32_t BITSPIXEL = 12;
constexpr int32_t PLANES = 14;
constexpr int32_t HORZRES = 8;
constexpr int32_t VERTRES = 10;

HDC GetDC(HWND window);  // null window: the desktop
int32_t ReleaseDC(HWND window, HDC dc);
int32_t GetDeviceCaps(HDC dc, int32_t index);

// Memory device contexts and bitmaps
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};
int32_t GetObjectA(HGDIOBJ object, int32_t size, void* out);

constexpr DWORD SRCCOPY = 0x00CC0020;
BOOL StretchBlt(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh, DWORD rop);
BOOL BitBlt(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy, DWORD rop);

// Images (USER32 LoadImageA): bitmaps from a file or a registered RT_BITMAP resource.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_LOADFROMFILE = 0x10;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
HGDIOBJ LoadImageA(HINSTANCE instance, const char* name, UINT type, int32_t cx, int32_t cy, UINT flags);

// Pixels and colours
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour);
COLORREF GetPixel(HDC dc, int32_t x, int32_t y);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
constexpr int32_t TRANSPARENT = 1;
constexpr int32_t OPAQUE = 2;
int32_t SetBkMode(HDC dc, int32_t mode);
int32_t GetBkMode(HDC dc);

// Pens and brushes
constexpr int32_t PS_SOLID = 0;
constexpr int32_t PS_NULL = 5;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr int32_t HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4;
constexpr int32_t HS_DIAGCROSS = 5;
struct LOGBRUSH {
  UINT lbStyle = 0;
  COLORREF lbColor = 0;
  uintptr_t lbHatch = 0;
};
HPEN CreatePen(int32_t style, int32_t width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBRUSH CreateHatchBrush(int32_t hatch, COLORREF colour);
constexpr int32_t WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, HOLLOW_BRUSH = NULL_BRUSH;
constexpr int32_t WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8;
HGDIOBJ GetStockObject(int32_t index);  // never deleted

// Drawing
BOOL MoveToEx(HDC dc, int32_t x, int32_t y, POINT* previous);
BOOL LineTo(HDC dc, int32_t x, int32_t y);
BOOL Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
constexpr int32_t ALTERNATE = 1, WINDING = 2;
int32_t SetPolyFillMode(HDC dc, int32_t mode);
BOOL Polygon(HDC dc, const POINT* points, int32_t count);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL InvertRect(HDC dc, const RECT* rect);  // USER32 in the original; a plain pixel operation here

}  // namespace win
