// The display's object classes (device, surface, clipper), shared by the files
// that implement them.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ddraw/blit.h"
#include "ddraw/internal.h"

namespace plat::display {

class Device;

// Ties the primary surface to a window: Blt reads the client rectangle through it to map screen
// coordinates, and EnsurePrimarySize to size the surface.
class Clipper final : public win::IDirectDrawClipper {
 public:
  win::HRESULT SetHWnd(win::DWORD flags, win::HWND window) override;
  win::HRESULT GetHWnd(win::HWND* window) override;
  win::ULONG Release() override;
  // Null until SetHWnd succeeds; Blt then skips the mapping and treats destinations as surface
  // coordinates.
  win::HWND window = nullptr;
};

// A block of host memory in one pixel format. A lock or a device context excludes blits until it
// is given back. On the primary, each finished write ends in Show, which is what lets inSync_ be
// trusted by the next copy.
class Surface final : public win::IDirectDrawSurface {
 public:
  Surface(Device* owner, win::DWORD caps, int32_t w, int32_t h, const PixelFormat& format, bool padded);
  win::HRESULT Blt(const win::RECT* destRect, win::IDirectDrawSurface* source, const win::RECT* sourceRect,
                   win::DWORD flags, const win::DDBLTFX* fx) override;
  win::HRESULT BltFast(win::DWORD x, win::DWORD y, win::IDirectDrawSurface* source, const win::RECT* sourceRect,
                       win::DWORD trans) override;
  win::HRESULT Lock(const win::RECT* rect, win::DDSURFACEDESC* desc, win::DWORD flags, win::HANDLE event) override;
  win::HRESULT Unlock(void* data) override;
  win::HRESULT GetDC(win::HDC* dc) override;
  win::HRESULT ReleaseDC(win::HDC dc) override;
  win::HRESULT SetColorKey(win::DWORD flags, const win::DDCOLORKEY* key) override;
  win::HRESULT GetColorKey(win::DWORD flags, win::DDCOLORKEY* key) override;
  win::HRESULT GetPixelFormat(win::DDPIXELFORMAT* format) override;
  win::HRESULT GetSurfaceDesc(win::DDSURFACEDESC* desc) override;
  win::HRESULT GetCaps(win::DDSCAPS* caps) override;
  win::HRESULT SetClipper(win::IDirectDrawClipper* clipper) override;
  win::HRESULT IsLost() override;
  win::HRESULT Restore() override;
  win::ULONG Release() override;

  void MakePrimary() { primary_ = true; }
  bool IsPrimary() const { return primary_; }
  void SetLost() { lost_ = true; }
  // A view into memory_, not a copy: a later Resize may move the memory and leave it stale.
  PixelTarget Target();
  Device* device = nullptr;

 private:
  // Reallocates and zeroes; needs format_ to be set already, because the pitch comes from its
  // bytes per pixel.
  void Resize(int32_t w, int32_t h, bool padded);
  // Lost is reported ahead of locked, so a surface that is both answers DDERR_SURFACELOST.
  win::HRESULT Busy() const;
  blit::Rows RowsAt(int32_t x, int32_t y, int32_t w, int32_t h);
  // Both surfaces must share one format and the rectangles must lie inside them; callers check
  // this first.
  blit::Rows RowsFrom(Surface& source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h);
  void FillDesc(win::DDSURFACEDESC& desc) const;
  void EnsurePrimarySize();
  // Copies rows onto the primary, leaving rows already equal alone and noting which changed.
  void CopyNotingRows(const blit::Rows& rows, int32_t firstRow);
  // Hands the picture to the present; `rowsNoted`: changedRows_ tells which rows changed since the last Show.
  void Show(bool rowsNoted = false);

  win::DWORD caps_ = 0;
  // The pitch is in bytes and may exceed width × bytes per pixel, so rows must be stepped by it.
  int32_t width_ = 0, height_ = 0, pitch_ = 0;
  PixelFormat format_{};
  std::vector<uint64_t> memory_;  // 8-byte units keep every pixel row aligned
  bool primary_ = false, lost_ = false, locked_ = false, hasKey_ = false;
  // Meaningful only while hasKey_ is set; both ends hold the same value.
  win::DDCOLORKEY key_{};
  // Non-null exactly while a context is handed out, so it doubles as the busy flag for GetDC.
  std::unique_ptr<win::DeviceContext> dc_;
  // Not owned here; the display state's clipper list holds it.
  Clipper* clipper_ = nullptr;
  // The primary: one flag a row, and whether memory_ still holds what the last Show showed.
  std::vector<uint8_t> changedRows_;
  // Set by Show, cleared by Resize and Restore. While false, unchanged rows cannot be told from
  // what is on screen, so Blt sends the whole picture.
  bool inSync_ = false;
};

// Holds no data of its own; its methods work on the display state shared in device.cpp.
class Device final : public win::IDirectDraw {
 public:
  win::HRESULT SetCooperativeLevel(win::HWND window, win::DWORD flags) override;
  win::HRESULT SetDisplayMode(win::DWORD width, win::DWORD height, win::DWORD bitsPerPixel) override;
  win::HRESULT RestoreDisplayMode() override;
  win::HRESULT CreateSurface(const win::DDSURFACEDESC* desc, win::IDirectDrawSurface** surface, void* outer) override;
  win::HRESULT CreateClipper(win::DWORD flags, win::IDirectDrawClipper** clipper, void* outer) override;
  win::HRESULT GetCaps(win::DDCAPS* driverCaps, win::DDCAPS* emulationCaps) override;
  win::HRESULT GetDisplayMode(win::DDSURFACEDESC* desc) override;
  win::HRESULT WaitForVerticalBlank(win::DWORD flags, win::HANDLE event) override;
  win::HRESULT FlipToGDISurface() override;
  win::ULONG Release() override;
  win::SIZE ModeSize() const;
};

// Destroys the surface, so it must be the caller's last use of it.
win::ULONG ReleaseSurface(Surface* surface);
void CountLock(bool withWait);
bool TakeBusyLock();

}  // namespace plat::display
