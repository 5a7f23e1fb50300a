// The display device: one software driver in the enumeration, cooperative
// levels, display modes of 16 and 32 bits, surface and clipper creation, and
// the display's state shared by the surfaces (format, lost surfaces, tests).
#include <algorithm>
#include <array>
#include <cstring>

#include "winmm/clock.h"
#include "layer/internal.h"
#include "ddraw/objects.h"
#include "ddraw/present.h"
#include "user/video_driver.h"
#include "user/window_system.h"
#include "plat/display_test.h"

namespace plat::display {
namespace {

// One record for the whole process: exclusive level and mode belong to the display, not to a
// Device object. The three lists own the objects, while callers hold raw pointers that stay valid
// until Release or Reset, since a growing vector moves the unique_ptr and not the object behind
// it.
struct State {
  std::vector<std::unique_ptr<Device>> devices;
  std::vector<std::unique_ptr<Surface>> surfaces;
  std::vector<std::unique_ptr<Clipper>> clippers;
  bool exclusive = false;
  bool modeSet = false;
  int32_t modeWidth = 0, modeHeight = 0, modeBits = 0;
  // Indexed by Call; a negative entry is disarmed.
  std::array<int32_t, static_cast<size_t>(Call::Count)> failAfter{};
  bool padded = false;
  int32_t busyLocks = 0;
  int32_t locksWithWait = 0, locksWithoutWait = 0;
  std::vector<int32_t> modeDepths{16, 32};
  // The initialiser leaves zeros, which ShouldFail would read as a failure due at once, so a fresh
  // state disarms every call.
  State() { failAfter.fill(-1); }
};
State& S() {
  static State s;
  return s;
}

// Destroys the item by dropping its owning entry. There is no reference count: one Release ends
// the object and reports 0. Callers pass `this`, so they must not touch a member afterwards.
template <typename T>
win::ULONG Erase(std::vector<std::unique_ptr<T>>& list, T* item) {
  std::erase_if(list, [item](const auto& p) { return p.get() == item; });
  return 0;
}

}  // namespace

bool ShouldFail(Call call) {
  int32_t& n = S().failAfter[static_cast<size_t>(call)];
  if (n < 0) return false;
  // Armed with 2, two calls find 2 and 1 and pass; the third finds 0, fails and leaves -1, which
  // disarms the entry.
  if (n-- == 0) return true;
  return false;
}

PixelFormat CurrentFormat() {
  // A mode of 16 bits is always 5-6-5, whatever the desktop uses.
  if (S().modeSet) return S().modeBits == 32 ? Xrgb8888 : Rgb565;
  return DesktopFormat();
}

int32_t CurrentBits() { return S().modeSet ? S().modeBits : CurrentOptions().desktopBits; }
bool ExclusiveFullscreen() { return S().exclusive; }

// Only marks the surfaces. Their memory stays allocated and is zeroed when Surface::Restore is
// called.
void LoseAll() {
  for (auto& s : S().surfaces) s->SetLost();
}

void Reset() { S() = State{}; }
void SetPaddedPitch(bool on) { S().padded = on; }
void SetBusyLocks(int32_t count) { S().busyLocks = count; }
int32_t LockCalls(bool withWait) { return withWait ? S().locksWithWait : S().locksWithoutWait; }
void CountLock(bool withWait) { ++(withWait ? S().locksWithWait : S().locksWithoutWait); }
// Uses up one armed refusal. Surface::Lock asks only when DDLOCK_WAIT is absent, so waiting locks
// leave the count alone.
bool TakeBusyLock() {
  if (S().busyLocks <= 0) return false;
  --S().busyLocks;
  return true;
}

win::ULONG ReleaseSurface(Surface* surface) { return Erase(S().surfaces, surface); }

win::HRESULT Clipper::SetHWnd(win::DWORD, win::HWND w) {
  // ShouldFail is asked first, so an armed failure counts down even when the window is dead.
  if (ShouldFail(Call::SetHWnd) || !windows::IsAlive(w)) return win::DDERR_INVALIDPARAMS;
  window = w;
  return win::DD_OK;
}
win::HRESULT Clipper::GetHWnd(win::HWND* w) {
  if (!w) return win::DDERR_INVALIDPARAMS;
  *w = window;
  return win::DD_OK;
}
win::ULONG Clipper::Release() { return Erase(S().clippers, this); }

win::HRESULT Device::SetCooperativeLevel(win::HWND window, win::DWORD flags) {
  if (ShouldFail(Call::CooperativeLevel) || !windows::IsAlive(window)) return win::DDERR_INVALIDPARAMS;
  const bool full = (flags & win::DDSCL_FULLSCREEN) != 0, exclusive = (flags & win::DDSCL_EXCLUSIVE) != 0;
  // Two combinations pass: FULLSCREEN with EXCLUSIVE and without NORMAL, or NORMAL with neither of
  // them. Because the two fullscreen flags must agree, `full` alone can be stored as the exclusive
  // state.
  if (full != exclusive || (full && (flags & win::DDSCL_NORMAL))) return win::DDERR_INVALIDPARAMS;
  if (!full && !(flags & win::DDSCL_NORMAL)) return win::DDERR_INVALIDPARAMS;
  S().exclusive = full;
  return win::DD_OK;
}

win::HRESULT Device::SetDisplayMode(win::DWORD w, win::DWORD h, win::DWORD bits) {
  // Exclusive level has to be set first. This test precedes ShouldFail, so a call refused here
  // does not use up an armed failure.
  if (!S().exclusive) return win::DDERR_NOCOOPERATIVELEVELSET;
  if (ShouldFail(Call::DisplayMode)) return win::DDERR_UNSUPPORTEDMODE;
  const auto& depths = S().modeDepths;
  if (w == 0 || h == 0 || w > 8192 || h > 8192 ||
      std::find(depths.begin(), depths.end(), static_cast<int32_t>(bits)) == depths.end())
    return win::DDERR_INVALIDMODE;
  // Must be worked out before the fields below are overwritten. Setting the current mode again is
  // no change and leaves the surfaces alone.
  const bool changed = !S().modeSet || S().modeBits != static_cast<int32_t>(bits) ||
                       S().modeWidth != static_cast<int32_t>(w) || S().modeHeight != static_cast<int32_t>(h);
  S().modeSet = true;
  S().modeWidth = static_cast<int32_t>(w);
  S().modeHeight = static_cast<int32_t>(h);
  S().modeBits = static_cast<int32_t>(bits);
  // A mode change loses what lived in display memory.
  if (changed) LoseAll();
  return win::DD_OK;
}

// Clears the flag only. The stored size and depth are not read while it is off, so the next
// SetDisplayMode counts as a change even with the same numbers, and loses the surfaces.
win::HRESULT Device::RestoreDisplayMode() {
  S().modeSet = false;
  return win::DD_OK;
}

// Size for a primary surface: the set mode, else the main window's client area, else 0 × 0 when
// there is no main window.
win::SIZE Device::ModeSize() const {
  if (S().modeSet) return {S().modeWidth, S().modeHeight};
  win::HWND main = windows::Main();
  if (main) return {main->client.right - main->client.left, main->client.bottom - main->client.top};
  return {0, 0};
}

win::HRESULT Device::CreateSurface(const win::DDSURFACEDESC* desc, win::IDirectDrawSurface** out, void*) {
  if (!desc || !out) return win::DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (ShouldFail(Call::CreateSurface)) return win::DDERR_OUTOFMEMORY;
  // Without DDSD_CAPS the caps field is not read and the surface is a plain offscreen one.
  const win::DWORD caps = (desc->dwFlags & win::DDSD_CAPS) ? desc->ddsCaps.dwCaps : win::DDSCAPS_OFFSCREENPLAIN;
  const bool primary = (caps & win::DDSCAPS_PRIMARYSURFACE) != 0;
  int32_t w = 0, h = 0;
  if (primary) {
    // The primary takes its size from the display, so a caller that gives one is refused.
    if (desc->dwFlags & (win::DDSD_WIDTH | win::DDSD_HEIGHT)) return win::DDERR_INVALIDPARAMS;
    const win::SIZE size = ModeSize();
    w = size.cx;
    h = size.cy;
  } else {
    if (!(desc->dwFlags & win::DDSD_WIDTH) || !(desc->dwFlags & win::DDSD_HEIGHT)) return win::DDERR_INVALIDPARAMS;
    // The bound also keeps the signed casts and row sizes in range: 16384 pixels of 4 bytes make a
    // row of 65536 bytes.
    if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 16384 || desc->dwHeight > 16384)
      return win::DDERR_INVALIDPARAMS;
    w = static_cast<int32_t>(desc->dwWidth);
    h = static_cast<int32_t>(desc->dwHeight);
  }
  // Memory kind is recorded; everything lives in host memory.
  const win::DWORD placed = caps | ((caps & win::DDSCAPS_SYSTEMMEMORY) ? 0 : win::DDSCAPS_VIDEOMEMORY);
  // The primary is never padded, in line with EnsurePrimarySize, which also resizes it without
  // padding.
  auto surface = std::make_unique<Surface>(this, placed, w, h, CurrentFormat(), S().padded && !primary);
  if (primary) surface->MakePrimary();
  *out = surface.get();
  // The list takes ownership; the raw pointer in `out` was taken before this move and still names
  // the same object.
  S().surfaces.push_back(std::move(surface));
  return win::DD_OK;
}

win::HRESULT Device::CreateClipper(win::DWORD, win::IDirectDrawClipper** out, void*) {
  if (!out) return win::DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (ShouldFail(Call::CreateClipper)) return win::DDERR_OUTOFMEMORY;
  auto c = std::make_unique<Clipper>();
  *out = c.get();
  S().clippers.push_back(std::move(c));
  return win::DD_OK;
}

// A software device: no 3D in the driver, stretching in the emulation layer.
win::HRESULT Device::GetCaps(win::DDCAPS* driver, win::DDCAPS* emulation) {
  // Both capability sets share these; DDCAPS_BLTSTRETCH is added to the emulation's alone.
  const win::DWORD blits = win::DDCAPS_BLT | win::DDCAPS_BLTCOLORFILL | win::DDCAPS_COLORKEY;
  if (driver) {
    *driver = win::DDCAPS{};
    driver->dwCaps = blits;
    driver->ddsCaps.dwCaps = win::DDSCAPS_OFFSCREENPLAIN | win::DDSCAPS_PRIMARYSURFACE | win::DDSCAPS_SYSTEMMEMORY;
  }
  if (emulation) {
    *emulation = win::DDCAPS{};
    emulation->dwCaps = blits | win::DDCAPS_BLTSTRETCH;
    emulation->ddsCaps.dwCaps = win::DDSCAPS_OFFSCREENPLAIN | win::DDSCAPS_PRIMARYSURFACE | win::DDSCAPS_SYSTEMMEMORY;
  }
  return win::DD_OK;
}

win::HRESULT Device::GetDisplayMode(win::DDSURFACEDESC* desc) {
  if (!desc) return win::DDERR_INVALIDPARAMS;
  // Without a mode the answer is the desktop's size. ModeSize would give the main window's client
  // area here, which is right for a primary surface but not for a display mode.
  const win::SIZE size = S().modeSet ? ModeSize() : Video().DesktopSize();
  const PixelFormat f = CurrentFormat();
  *desc = win::DDSURFACEDESC{};
  desc->dwFlags = win::DDSD_WIDTH | win::DDSD_HEIGHT | win::DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<win::DWORD>(size.cx);
  desc->dwHeight = static_cast<win::DWORD>(size.cy);
  desc->ddpfPixelFormat.dwFlags = win::DDPF_RGB;
  desc->ddpfPixelFormat.dwRGBBitCount = static_cast<win::DWORD>(f.bits);
  desc->ddpfPixelFormat.dwRBitMask = f.red;
  desc->ddpfPixelFormat.dwGBitMask = f.green;
  desc->ddpfPixelFormat.dwBBitMask = f.blue;
  return win::DD_OK;
}

win::HRESULT Device::WaitForVerticalBlank(win::DWORD flags, win::HANDLE) {
  // Waiting for the start of the blank is the one request supported; other flags are refused
  // without waiting.
  if (flags != win::DDWAITVB_BLOCKBEGIN) return win::DDERR_INVALIDPARAMS;
  present::WaitVerticalBlank();
  return win::DD_OK;
}

win::HRESULT Device::FlipToGDISurface() { return win::DD_OK; }

win::ULONG Device::Release() {
  // Leaving exclusive level also ends its mode, so CurrentFormat and CurrentBits answer for the
  // desktop again. This comes before Erase, which destroys the device.
  if (S().exclusive) {
    S().exclusive = false;
    S().modeSet = false;
  }
  return Erase(S().devices, this);
}

}  // namespace plat::display

namespace win {

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  // Local arrays because the callback takes writable strings; they are gone once this function
  // returns, so a callback that keeps the text must copy it.
  char description[] = "Primary Display Driver";
  char name[] = "display";
  // There is one driver to report, so the callback's wish to go on or stop makes no difference.
  // Its null GUID is the value DirectDrawCreate accepts.
  callback(nullptr, description, name, context);
  return DD_OK;
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // A non-null GUID is refused before ShouldFail is asked and so leaves an armed failure in place.
  if (guid || plat::display::ShouldFail(plat::display::Call::Create)) return DDERR_GENERIC;
  auto device = std::make_unique<plat::display::Device>();
  *out = device.get();
  plat::display::S().devices.push_back(std::move(device));
  return DD_OK;
}

}  // namespace win

namespace plat::test {

void SetDesktopBitsForTest(int32_t bits) {
  // Works on a copy of the current options so that the other settings survive the change.
  Options o = CurrentOptions();
  o.desktopBits = bits;
  SetCurrentOptions(o);
}
// Replaces the list SetDisplayMode accepts; Reset brings back 16 and 32.
void SetDisplayModeDepths(std::vector<int32_t> depths) { display::S().modeDepths = std::move(depths); }
void FailDisplayCall(DisplayCall call, int32_t succeedFirst) {
  // The index is cast straight from DisplayCall, so that enum and Call must keep the same order.
  display::S().failAfter[static_cast<size_t>(call)] = succeedFirst;
}
void LoseSurfaces() { display::LoseAll(); }
void SetPaddedSurfaces(bool on) { display::SetPaddedPitch(on); }
void SetBusyLocks(int32_t count) { display::SetBusyLocks(count); }
int32_t LockCount(bool withWait) { return display::LockCalls(withWait); }
int32_t LiveSurfaceCount() { return static_cast<int32_t>(display::S().surfaces.size()); }

}  // namespace plat::test
