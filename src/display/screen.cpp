// Screen set-up: the display in window or fullscreen mode, the back buffer,
// the internal drawing objects, the pixel-format values, and the start-up
// steps of the subsystems that come after the display.
#include <cstring>

#include "om/display.h"
#include "om/effects.h"
#include "om/input.h"
#include "om/midi.h"
#include "om/shell.h"
#include "om/sound.h"
#include "om/sprites.h"
#include "om/text.h"
#include "shell/fixed_text.h"

// Brings up DirectDraw in one long run and leaves the results in ScreenState, which the drawing,
// effect and presentation code reads. Screen picks a device through ChooseDeviceCallback, sets the
// window or fullscreen mode, makes the primary surface, the back buffer and the internal objects,
// and then derives shifts, maxima and masks from the back buffer's pixel format. Each step uses
// what the one before it stored, so the order is fixed. Color depths have to be given through
// SetColorBits before Screen runs, and sound, waits, fonts and joystick start only once the
// display is complete.
ScreenStateRecord ScreenState;

namespace {

constexpr const char* Location = "omDraw::Screen";

struct ChannelValues {
  uint16_t shift = 0;
  uint32_t max = 0;
  uint16_t shift5 = 0;
};

// Counts the zero bits below the mask's lowest set bit; a zero mask gives 0 and 0.
ChannelValues Channel(uint32_t mask) {
  // The zero mask returns early because the loop below would never find a set bit and so would not
  // end.
  ChannelValues c;
  if (mask == 0) return c;
  uint32_t v = mask;
  while ((v & 1) == 0) {
    v >>= 1;
    ++c.shift;
  }
  c.max = mask >> c.shift;
  // shift5 is where a 5-bit value goes to fill the channel's top five bits. A green mask of 0x07E0
  // gives shift 5 and max 63, so shift5 is 6; a red mask of 0xF800 gives shift 11, max 31 and
  // shift5 11.
  c.shift5 = static_cast<uint16_t>(c.max == 63 ? c.shift + 1 : c.shift);
  return c;
}

// The width and height count only when flags names them, which is why the primary surface can pass
// 0 for both. On failure the caller gets null and finds the reason in result.
win::IDirectDrawSurface* MakeSurface(win::DWORD flags, win::DWORD caps, int32_t width, int32_t height,
                                     win::HRESULT& result) {
  win::DDSURFACEDESC desc;
  desc.dwFlags = flags;
  desc.ddsCaps.dwCaps = caps;
  desc.dwWidth = static_cast<win::DWORD>(width);
  desc.dwHeight = static_cast<win::DWORD>(height);
  win::IDirectDrawSurface* surface = nullptr;
  result = ScreenState.DirectDrawObject->CreateSurface(&desc, &surface, nullptr);
  return win::SUCCEEDED(result) ? surface : nullptr;
}

// One internal object: a screen-sized surface keyed on black.
bool MakeInternalObject(int32_t number, const char* name, win::DWORD memory, const char* failure) {
  win::HRESULT hr = 0;
  win::IDirectDrawSurface* s = MakeSurface(win::DDSD_CAPS | win::DDSD_HEIGHT | win::DDSD_WIDTH,
                                           memory | win::DDSCAPS_OFFSCREENPLAIN, ScreenState.ScreenWidth,
                                           ScreenState.ScreenHeight, hr);
  if (!s) {
    ReportError(Location, failure, hr);
    return false;
  }
  // The key is set on the surface and also recorded as 0 in the table entry below, so the two have
  // to change together.
  SetSurfaceColorKey(s, 0);
  DrawObject& o = DrawObjectTable[number];
  o.surface = s;
  fixedtext::CopyCut(o.name, name);
  o.fromPack = 0;
  o.memoryKind = 2;
  o.colorKey = 0;
  o.width = static_cast<uint16_t>(ScreenState.ScreenWidth);
  o.height = static_cast<uint16_t>(ScreenState.ScreenHeight);
  return true;
}

}  // namespace

// Enumeration goes on while this returns TRUE and stops at FALSE, so the first device with both 3D
// and texture support wins. An accepted device stays referenced through the slot and belongs to
// ScreenState; a rejected one is released here.
win::BOOL ChooseDeviceCallback(win::GUID* guid, char*, char*, void* context) {
  auto* slot = static_cast<win::IDirectDraw**>(context);
  // Reset for every candidate, so the value is 1 only if the enumeration ended on an accepted
  // device.
  ScreenState.HardwareDevice = 0;
  win::IDirectDraw* d = nullptr;
  if (win::FAILED(win::DirectDrawCreate(guid, &d, nullptr)) || !d) return win::TRUE;
  win::DDCAPS driver, emulation;
  d->GetCaps(&driver, &emulation);
  if ((driver.dwCaps & win::DDCAPS_3D) && (driver.ddsCaps.dwCaps & win::DDSCAPS_TEXTURE)) {
    *slot = d;
    ScreenState.HardwareDevice = 1;
    return win::FALSE;
  }
  *slot = nullptr;
  d->Release();
  return win::TRUE;
}

namespace omDraw {

// Only stores the depths; they take effect at the next fullscreen Screen call. In window mode
// Screen overwrites ColorBits with the desktop's depth.
void SetColorBits(int32_t bits, int32_t fallback1, int32_t fallback2) {
  ScreenState.ColorBits = bits;
  ScreenState.ColorBitsFallback1 = fallback1;
  ScreenState.ColorBitsFallback2 = fallback2;
}

// Returns 1 when everything is up. A failed step ends the set-up at once, and whatever was created
// before it stays in ScreenState.
int32_t Screen(int32_t width, int32_t height, int32_t placement) {
  ScreenStateRecord& s = ScreenState;
  // The pointers are cleared without a Release, so objects from an earlier set-up must already
  // have been released.
  s.DirectDrawObject = nullptr;
  s.PrimarySurface = nullptr;
  s.BackBuffer = nullptr;
  s.Clipper = nullptr;
  AppState.ErrorFlag = 0;
  // A width of -1 takes both sizes from the client area, whatever height was passed.
  if (width == -1) {
    width = AppState.ClientWidth;
    height = AppState.ClientHeight;
  }
  s.ScreenWidth = width;
  s.ScreenHeight = height;
  SetClipRect(0, 0, width, height);

  win::DirectDrawEnumerateA(ChooseDeviceCallback, &s.DirectDrawObject);
  // No device passed the callback's test, so the default DirectDraw device is used and
  // HardwareDevice stays 0.
  if (!s.DirectDrawObject) {
    const win::HRESULT hr = win::DirectDrawCreate(nullptr, &s.DirectDrawObject, nullptr);
    if (win::FAILED(hr)) {
      s.DirectDrawObject = nullptr;
      return ReportError(Location, "DirectDrawが使用できません", hr);
    }
  }
  // Placement 1 leaves the memory choice to DirectDraw for the screen surfaces and objects 0 and
  // 1. Placement 3 does so for the screen surfaces only, and other values ask for system memory
  // throughout. Objects 2 and 3 are in system memory in every case.
  win::DWORD memory = (placement == 1 || placement == 3) ? 0 : win::DDSCAPS_SYSTEMMEMORY;

  // Has to come before SetDisplayMode, which needs the exclusive fullscreen level.
  win::HRESULT hr = s.Fullscreen ? s.DirectDrawObject->SetCooperativeLevel(
                                       AppState.MainWindow, win::DDSCL_FULLSCREEN | win::DDSCL_ALLOWREBOOT |
                                                                win::DDSCL_EXCLUSIVE)
                                 : s.DirectDrawObject->SetCooperativeLevel(AppState.MainWindow, win::DDSCL_NORMAL);
  if (win::FAILED(hr)) return ReportError(Location, "フルスクリーン化できません", hr);

  if (s.Fullscreen) {
    auto mode = [&](int32_t bits) {
      return s.DirectDrawObject->SetDisplayMode(static_cast<win::DWORD>(width), static_cast<win::DWORD>(height),
                                                static_cast<win::DWORD>(bits));
    };
    // ColorBits follows each attempt, so afterwards it names the depth actually set. A fallback of
    // 0 means none, and the second is tried only after a first one that was given has failed.
    hr = mode(s.ColorBits);
    if (win::FAILED(hr) && s.ColorBitsFallback1 != 0) {
      s.ColorBits = s.ColorBitsFallback1;
      hr = mode(s.ColorBits);
      if (win::FAILED(hr) && s.ColorBitsFallback2 != 0) {
        s.ColorBits = s.ColorBitsFallback2;
        hr = mode(s.ColorBits);
      }
    }
    if (win::FAILED(hr)) return ReportError(Location, "解像度が変更できません", hr);
  } else {
    s.ColorBits = omSystem::GetDisplayBits();
  }

  s.PrimarySurface = MakeSurface(win::DDSD_CAPS, memory | win::DDSCAPS_PRIMARYSURFACE, 0, 0, hr);
  if (!s.PrimarySurface) return ReportError(Location, "表画面が生成できません", hr);
  s.BackBuffer = MakeSurface(win::DDSD_CAPS | win::DDSD_HEIGHT | win::DDSD_WIDTH,
                             memory | win::DDSCAPS_OFFSCREENPLAIN, width, height, hr);
  if (!s.BackBuffer) return ReportError(Location, "裏画面が生成できません", hr);

  // In a window the primary surface is the whole desktop, so the clipper keeps the copy in Present
  // inside the visible part of the window.
  if (!s.Fullscreen) {
    hr = s.DirectDrawObject->CreateClipper(0, &s.Clipper, nullptr);
    if (win::FAILED(hr)) {
      s.Clipper = nullptr;
      return ReportError(Location, "クリップが生成できません", hr);
    }
    hr = s.Clipper->SetHWnd(0, AppState.MainWindow);
    if (win::FAILED(hr)) return ReportError(Location, "クリップにウィンドウハンドルを設定できません", hr);
    hr = s.PrimarySurface->SetClipper(s.Clipper);
    if (win::FAILED(hr)) return ReportError(Location, "表画面をクリップできません", hr);
  }

  if (placement == 3) memory = win::DDSCAPS_SYSTEMMEMORY;
  if (!MakeInternalObject(0, "内部用１", memory, "Bufferスプライトが生成できません")) return 0;
  if (!MakeInternalObject(1, "内部用２", memory, "Screenスプライトが生成できません")) return 0;
  if (!MakeInternalObject(2, "内部用３", win::DDSCAPS_SYSTEMMEMORY, "Fontスプライトが生成できません")) return 0;
  if (!MakeInternalObject(3, "内部用４", win::DDSCAPS_SYSTEMMEMORY, "Fontバッファスプライトが生成できません"))
    return 0;

  win::DDCAPS driver, emulation;
  s.DirectDrawObject->GetCaps(&driver, &emulation);
  // Stretching is looked up in the driver's capabilities for a hardware device and in the
  // emulation layer's otherwise.
  s.CanStretch = ((s.HardwareDevice == 1 && (driver.dwCaps & win::DDCAPS_BLTSTRETCH)) ||
                  (s.HardwareDevice == 0 && (emulation.dwCaps & win::DDCAPS_BLTSTRETCH)))
                     ? 1
                     : 0;

  win::DDPIXELFORMAT pf;
  hr = s.BackBuffer->GetPixelFormat(&pf);
  if (win::FAILED(hr)) return ReportError(Location, "ピクセル情報が取得できません", hr);
  const ChannelValues r = Channel(pf.dwRBitMask), g = Channel(pf.dwGBitMask), b = Channel(pf.dwBBitMask);
  s.RedShift = r.shift;
  s.GreenShift = g.shift;
  s.BlueShift = b.shift;
  s.RedMax = r.max;
  s.GreenMax = g.max;
  s.BlueMax = b.max;
  s.Red5Shift = r.shift5;
  s.Green5Shift = g.shift5;
  s.Blue5Shift = b.shift5;
  // Each channel's maximum is halved and put back in place, leaving its top bit clear. With 5-6-5
  // masks this is 0x7800 | 0x03E0 | 0x000F = 0x7BEF, and the pair below holds it twice,
  // 0x7BEF7BEF, for two pixels at a time.
  s.HalfMask = ((r.max >> 1) << r.shift) | ((g.max >> 1) << g.shift) | ((b.max >> 1) << b.shift);
  s.HalfMaskPair = (s.HalfMask << 16) | s.HalfMask;
  s.RedMask = pf.dwRBitMask;
  s.GreenMask = pf.dwGBitMask;
  s.BlueMask = pf.dwBBitMask;
  s.WhitePixel = (r.max << r.shift) | (g.max << g.shift) | (b.max << b.shift);

  BuildEffectTables();
  for (int32_t i = FirstUserObject; i < DrawObjectCount; ++i) DrawObjectTable[i] = DrawObject{};
  OverlayState.PageObject = 0;
  OverlayState.BackdropObject = 0;
  s.PresentSourceRect = {0, 0, width, height};
  // The primary surface uses desktop coordinates, so the target is offset by the window position
  // while the source rectangle starts at 0, 0.
  s.PresentDestRect = {AppState.WindowX, AppState.WindowY, AppState.WindowX + width, AppState.WindowY + height};
  omSound::Init();
  omSound::ClearObjects();
  omSound::InitMidi();
  omSystem::ResetWaits();
  ListFonts();
  omSystem::InitJoystick();
  if (AppState.CursorClipMode == 1) omSystem::ClipCursorToScreen();
  return 1;
}

}  // namespace omDraw
