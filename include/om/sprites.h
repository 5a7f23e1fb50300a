// omDraw sprites: the drawing object table, loaders, blits, clipping and
// fills, picture packs, primitives, pixel access and screen capture.
#pragma once
#include <cstdint>

#include "win/ddraw.h"
#include "win/gdi.h"
#include "win/types.h"

struct DrawObject {
  win::IDirectDrawSurface* surface = nullptr;
  char name[32] = {};  // empty: free; "*": blank
  int32_t fromPack = 0;
  int32_t memoryKind = 2;
  int32_t colorKey = 0;  // COLORREF the key was made from, -1: the top-left pixel
  uint16_t width = 0;
  uint16_t height = 0;
};
constexpr int32_t DrawObjectCount = 512;
constexpr int32_t FirstUserObject = 4;
constexpr int32_t ObjectNameMax = 30;
extern DrawObject DrawObjectTable[DrawObjectCount];

struct KeySettingRecord {
  win::COLORREF keyColor = 0;
  bool keyFromCorner = false;
};
extern KeySettingRecord KeySetting;

// Blits and pixel effects stay inside it; right and bottom exclusive.
extern win::RECT ClipRect;

// The current picture pack file: ExeDirectory + the name given to SetPackFile.
constexpr int32_t PackPathSize = 256;
extern char PackPath[PackPathSize];

// Helpers shared by the loaders.
win::IDirectDrawSurface* LoadBitmapSurface(const char* path, int32_t memoryKind, uint16_t* width, uint16_t* height);
win::HRESULT CopyBitmapToSurface(win::IDirectDrawSurface* surface, win::HBITMAP bitmap, int32_t x, int32_t y, int32_t w,
                                 int32_t h);
uint32_t SurfaceColorValue(win::IDirectDrawSurface* surface, win::COLORREF colour);
win::HRESULT SetSurfaceColorKey(win::IDirectDrawSurface* surface, win::COLORREF colour);

namespace omDraw {

// Drawing object table and bitmap loading
int32_t LoadObject(const char* name, int32_t memoryKind);
int32_t CreateObject(int32_t width, int32_t height, int32_t memoryKind);
int32_t SwapObject(const char* name, int32_t object, int32_t memoryKind);
void ReleaseObject(int32_t object);
int32_t RestoreObjects();
void ReleaseAll();
void SetKeyColor(win::COLORREF colour);
void SetKeyFromCorner();
win::HRESULT CopyColorKey(int32_t destination, int32_t source);
win::HRESULT SetObjectKey(int32_t object, win::COLORREF colour);
win::HRESULT SetObjectKeyFromCorner(int32_t object);

// Blits, clipping and fills
void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
win::HRESULT DrawKeyed(int32_t x, int32_t y, int32_t object, int32_t left, int32_t top, int32_t right, int32_t bottom);
win::HRESULT DrawOpaque(int32_t x, int32_t y, int32_t object, int32_t left, int32_t top, int32_t right, int32_t bottom);
win::HRESULT DrawKeyedToObject(int32_t destination, int32_t x, int32_t y, int32_t object, int32_t left, int32_t top,
                               int32_t right, int32_t bottom);
win::HRESULT DrawOpaqueToObject(int32_t destination, int32_t x, int32_t y, int32_t object, int32_t left, int32_t top,
                                int32_t right, int32_t bottom);
win::HRESULT ClearScreen();
win::HRESULT ClearObject(int32_t object);
win::HRESULT ClearRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
win::HRESULT FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
win::HRESULT FillScreenWhite();
win::HRESULT FillRectWhite(int32_t left, int32_t top, int32_t right, int32_t bottom);
win::HRESULT FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t value);
int32_t TintRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour);

// Picture pack files
void SetPackFile(const char* name);
int32_t LoadPack(const char* name, int32_t memoryKind);
int32_t SwapPack(const char* name, int32_t object, int32_t memoryKind);
int32_t Convert(const char* pack, const char* folder, int32_t deleteFirst);
void AppendToPack(const char* pack, const char* pictureName);

// Primitives, pixel access and screen capture
win::HDC BeginGdi();
int32_t EndGdi();
int32_t InvertBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t PutPixel(int32_t x, int32_t y, win::COLORREF colour);
void GetPixelRgb(int32_t x, int32_t y, int32_t* red, int32_t* green, int32_t* blue);
int32_t DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, win::COLORREF colour, int32_t penWidth);
void DrawBox(int32_t left, int32_t top, int32_t right, int32_t bottom, win::COLORREF fill, win::COLORREF outline,
             int32_t penWidth);
int32_t DrawPolygon(const win::POINT* points, int32_t count, win::COLORREF colour, win::COLORREF background,
                    int32_t penWidth, int32_t fillMode);
int32_t DrawBezier(const win::POINT* points, int32_t count, win::COLORREF colour, int32_t penWidth);
win::HRESULT GrabScreen(int32_t object, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t SaveScreen(const char* name, int32_t width, int32_t height);
int32_t SetTransitionTiles(const char* name);
void SetOverlayPage(const char* pageName, const char* tileName, int32_t pageHeight);

}  // namespace omDraw
