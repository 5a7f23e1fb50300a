// DirectDraw-shaped display and surfaces (the first interface generation):
// one software display device, surfaces of raw pixels in the desktop's
// format, colour keys, clipper, and a present that copies to the window.
#pragma once
#include "win/gdi.h"
#include "win/types.h"

namespace win {

constexpr HRESULT DD_OK = 0;
// Codes are written in decimal and added to a base whose top bit marks failure: 150 is 0x96, so
// DDERR_INVALIDRECT becomes 0x88760096. A code must stay below 0x10000, or the sum would carry
// into the upper half.
constexpr HRESULT MakeDdResult(uint32_t code) { return static_cast<HRESULT>(0x88760000u + code); }
// These three are plain aliases of the general E_ values, so a caller cannot tell them apart from
// those, and a switch listing both names would not compile.
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDCAPS = MakeDdResult(100);
constexpr HRESULT DDERR_INVALIDMODE = MakeDdResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDdResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDdResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDdResult(150);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDdResult(212);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDdResult(215);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDdResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDdResult(450);         // 0x887601C2
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDdResult(540);     // 0x8876021C
constexpr HRESULT DDERR_NOTLOCKED = MakeDdResult(584);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeDdResult(590);
constexpr HRESULT DDERR_NOCLIPLIST = MakeDdResult(205);
// Checks the decimal codes against the full hexadecimal results at compile time; a mistyped number
// or base stops the build.
static_assert(DDERR_SURFACELOST == static_cast<HRESULT>(0x887601C2));
static_assert(DDERR_WASSTILLDRAWING == static_cast<HRESULT>(0x8876021C));
static_assert(DDERR_INVALIDRECT == static_cast<HRESULT>(0x88760096));

// Surface description fields in use
constexpr DWORD DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000, DDSD_CKSRCBLT = 0x10000;
// Surface capabilities
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40, DDSCAPS_PRIMARYSURFACE = 0x200, DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_TEXTURE = 0x1000, DDSCAPS_3DDEVICE = 0x2000, DDSCAPS_VIDEOMEMORY = 0x4000;
// Cooperative levels
constexpr DWORD DDSCL_FULLSCREEN = 0x1, DDSCL_ALLOWREBOOT = 0x2, DDSCL_NOWINDOWCHANGES = 0x4;
constexpr DWORD DDSCL_NORMAL = 0x8, DDSCL_EXCLUSIVE = 0x10;
// Blt and BltFast
constexpr DWORD DDBLT_COLORFILL = 0x400, DDBLT_KEYSRC = 0x8000, DDBLT_WAIT = 0x1000000;
// DDBLTFAST_NOCOLORKEY is zero, so it cannot be tested with &; it is the absence of
// DDBLTFAST_SRCCOLORKEY. Blt and BltFast number their flags differently (WAIT is 0x1000000 in one,
// 0x10 in the other), so they must not be exchanged.
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x0, DDBLTFAST_SRCCOLORKEY = 0x1, DDBLTFAST_WAIT = 0x10;
// Lock, colour keys, vertical blank
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDCKEY_SRCBLT = 0x8;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
// Device capabilities
constexpr DWORD DDCAPS_3D = 0x1, DDCAPS_BLT = 0x40, DDCAPS_BLTCOLORFILL = 0x4000000;
constexpr DWORD DDCAPS_BLTSTRETCH = 0x200, DDCAPS_COLORKEY = 0x400000;
constexpr DWORD DDPF_RGB = 0x40;

// A range of raw pixel values in the surface's own format, not COLORREFs. A single colour has the
// same value in both fields.
struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue = 0;
  DWORD dwColorSpaceHighValue = 0;
};

// The masks say where each channel sits in a pixel, which the bit count alone does not: 5-6-5 has
// red at 0xF800 and green at 0x07E0, 5-5-5 has them at 0x7C00 and 0x03E0.
struct DDPIXELFORMAT {
  DWORD dwSize = 32;
  DWORD dwFlags = 0;
  DWORD dwFourCC = 0;
  DWORD dwRGBBitCount = 0;
  DWORD dwRBitMask = 0, dwGBitMask = 0, dwBBitMask = 0;
  DWORD dwRGBAlphaBitMask = 0;
};

struct DDSCAPS {
  DWORD dwCaps = 0;
};

// dwSize is the record's size with 4-byte pointers: 36 bytes before lpSurface, 4 for it, 32 for
// the colour keys, 32 for the pixel format and 4 for the caps make 108. In a 64-bit build sizeof
// is larger, so the two must not be interchanged.
struct DDSURFACEDESC {
  DWORD dwSize = 108;
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  // Bytes from one row to the next, which may exceed width times pixel size; step rows by this,
  // never by dwWidth.
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  DWORD dwRefreshRate = 0;
  DWORD dwAlphaBitDepth = 0;
  DWORD dwReserved = 0;
  void* lpSurface = nullptr;
  DDCOLORKEY ddckCKDestOverlay{}, ddckCKDestBlt{}, ddckCKSrcOverlay{}, ddckCKSrcBlt{};
  DDPIXELFORMAT ddpfPixelFormat{};
  DDSCAPS ddsCaps{};
};

// dwSize states 100, but the fields declared here take only 20 bytes, so clearing or copying
// dwSize bytes would run past the object.
struct DDBLTFX {
  DWORD dwSize = 100;
  DWORD dwDDFX = 0;
  // A raw pixel in the destination's format: full red on a 5-6-5 surface is 0xF800.
  DWORD dwFillColor = 0;
  DDCOLORKEY ddckSrcColorkey{};
};

// As with DDBLTFX, dwSize (380) is far more than the 28 bytes declared and must not serve as a
// copy length.
struct DDCAPS {
  DWORD dwSize = 380;
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwCKeyCaps = 0;
  DWORD dwVidMemTotal = 0;
  DWORD dwVidMemFree = 0;
  DDSCAPS ddsCaps{};
};

class IDirectDrawClipper {
 public:
  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
  virtual HRESULT GetHWnd(HWND* window) = 0;
  virtual ULONG Release() = 0;

 protected:
  // Protected and not virtual: deleting through the interface pointer does not compile, so holders
  // must let go with Release.
  ~IDirectDrawClipper() = default;
};

class IDirectDrawSurface {
 public:
  // Colour fill (no source), copy or stretched copy; rectangles must lie inside
  // their surfaces (DDERR_INVALIDRECT), except on a primary with a clipper.
  virtual HRESULT Blt(const RECT* destRect, IDirectDrawSurface* source, const RECT* sourceRect, DWORD flags,
                      const DDBLTFX* fx) = 0;
  // Unstretched copy at (x, y); the caller has clipped the rectangle.
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, const RECT* sourceRect, DWORD trans) = 0;
  // Pixels are reached through the description's lpSurface and lPitch, and the pointer may be used
  // only until the matching Unlock.
  virtual HRESULT Lock(const RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(void* data) = 0;
  // Pair each successful call with ReleaseDC before going back to Lock or Blt on this surface.
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  // The key stays with the surface and takes effect when it is the source of a Blt with
  // DDBLT_KEYSRC or a BltFast with DDBLTFAST_SRCCOLORKEY.
  virtual HRESULT SetColorKey(DWORD flags, const DDCOLORKEY* key) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  virtual HRESULT GetCaps(DDSCAPS* caps) = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT IsLost() = 0;
  // Brings back the surface's memory, not its picture; the caller has to draw the contents again.
  virtual HRESULT Restore() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IDirectDrawSurface() = default;
};

class IDirectDraw {
 public:
  // Comes first after DirectDrawCreate: the cooperative level has to be set before surfaces are
  // created.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT CreateSurface(const DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer) = 0;
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer) = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
  virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
  virtual HRESULT FlipToGDISurface() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IDirectDraw() = default;
};

using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, char* description, char* name, void* context);
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);
// A null guid is the primary display driver.
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** directDraw, void* outer);

}  // namespace win
