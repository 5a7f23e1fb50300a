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

// Raster blits: the state each animated operation keeps for the whole run
// (one set per operation, shared by all its callers).
struct RasterStateRecord {
  struct Wave {
    float phase = 0.0f;  // degrees
    int32_t sign = 1;    // the next row's swing when alternating
  } wave;
  struct TiledScroll {
    float offsetX = 0.0f, offsetY = 0.0f;  // pixels, kept in (-W, 0] and (-H, 0]
  } tiledScroll;
  struct WaveScroll {
    float phase = 0.0f;   // degrees
    float scroll = 0.0f;  // rows
  } waveScroll, waveBand;
  struct Drum {
    float phase = 0.0f;  // rows
  } drum;
};
extern RasterStateRecord RasterState;

// Back-buffer filters: each noisy filter's position in NoiseTable and the
// flames' run counters, kept for the whole run.
struct FilterStateRecord {
  int32_t flameNoise = 0, flameRun = 0;
  int32_t flameCoolNoise = 0, flameCoolRun = 0;
  int32_t grainNoise = 0;
  int32_t grainChannelsNoise = 0;
};
extern FilterStateRecord FilterState;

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

// Stretched, mirrored and raster-effect blits. The row-based ones draw each
// row with DrawKeyed (DrawDrum with DrawOpaque), so ClipRect and colour keys
// apply row by row. DrawMirrored copies 16-bit pixels (value 0 transparent).
void DrawWave(int32_t x, int32_t y, int32_t amplitude, int32_t divisor, float speed, int32_t object, int32_t left,
              int32_t top, int32_t right, int32_t bottom, int32_t alternate);
void DrawTiledScroll(float speedX, float speedY, int32_t object, int32_t left, int32_t top, int32_t right,
                     int32_t bottom);
void DrawWaveScroll(int32_t x, int32_t y, int32_t amplitude, int32_t divisor, float waveSpeed, float scrollSpeed,
                    int32_t object, int32_t left, int32_t top, int32_t right, int32_t bottom);
void DrawWaveBand(int32_t bandTop, int32_t bandBottom, int32_t amplitude, int32_t divisor, float waveSpeed,
                  float scrollSpeed, int32_t object, int32_t left, int32_t top, int32_t right, int32_t bottom);
void DrawRowBlocks(int32_t x, int32_t y, int32_t n, int32_t object, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);
win::HRESULT DrawStretchedKeyed(int32_t x, int32_t y, int32_t object, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t width, int32_t height);
void DrawStretched(int32_t x, int32_t y, int32_t object, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t width, int32_t height);
int32_t DrawMirrored(int32_t x, int32_t y, int32_t mode, int32_t object, int32_t left, int32_t top, int32_t right,
                     int32_t bottom);
void DrawInterlaced(int32_t x, int32_t y, int32_t n, int32_t object, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
void DrawJitter(int32_t x, int32_t y, int32_t n, int32_t object, int32_t left, int32_t top, int32_t right,
                int32_t bottom);
void DrawDrum(int32_t x, int32_t y, int32_t direction, float speed, int32_t object, int32_t left, int32_t top,
              int32_t right, int32_t bottom);

// 16-bit back-buffer filters: each changes a rectangle of the back buffer in
// place (x, y, width, height); 1 when done (or nothing to do), 0 when a lock failed.
int32_t Flame(int32_t x, int32_t y, int32_t w, int32_t h);
int32_t FlameCool(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t Blur(int32_t x, int32_t y, int32_t w, int32_t h);
int32_t BlurFade(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t Zoom2(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dotted);
int32_t Zoom4(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dotted);
int32_t CircleMosaic(int32_t centreX, int32_t centreY, int32_t radius, int32_t block);
int32_t Grain(int32_t shift, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t GrainChannels(int32_t red, int32_t green, int32_t blue, int32_t shift, int32_t x, int32_t y, int32_t w,
                      int32_t h);

}  // namespace omDraw
