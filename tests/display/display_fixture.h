// A display set up through the real layer in headless mode, with a folder in
// the program's directory for the pictures and packs a test writes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "om/om.h"
#include "plat/display_test.h"
#include "plat/paths.h"
#include "plat/test.h"
#include "support/records.h"
#include "support/test_game.h"

namespace displaytest {

inline win::LRESULT PlainProc(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
  return win::DefWindowProcA(w, m, wp, lp);
}

// Framework records back to their start values (tests may share one process).
inline void ResetRecords() { testgame::ResetFrameworkRecords(); }

// Opens a 640 × 480 main window the way the shell does, without its main loop.
inline void OpenWindow() {
  win::WNDCLASSA wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "DEFAULT";
  win::RegisterClassA(&wc);
  const win::DWORD style = ScreenState.Fullscreen ? win::WS_POPUP : win::WS_CAPTION | win::WS_SYSMENU;
  AppState.MainWindow = win::CreateWindowExA(0, "DEFAULT", "Pilefall", style, 100, 50, 646, 505, nullptr, nullptr,
                                             nullptr, nullptr);
  // What WM_MOVE tells the shell: the client area's screen position.
  win::POINT origin{};
  win::ClientToScreen(AppState.MainWindow, &origin);
  AppState.WindowX = origin.x;
  AppState.WindowY = origin.y;
}

// 24-bit bottom-up BMP of `pixels` (0x00RRGGBB, top row first).
inline std::string Bmp24(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
  std::string b(54 + row * static_cast<uint32_t>(h), '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
      const size_t at = 54 + static_cast<size_t>(h - 1 - y) * row + static_cast<size_t>(x) * 3;
      b[at] = static_cast<char>(p & 0xFF);
      b[at + 1] = static_cast<char>((p >> 8) & 0xFF);
      b[at + 2] = static_cast<char>((p >> 16) & 0xFF);
    }
  return b;
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(16); }
  void TearDown() override {
    std::error_code ec;
    if (!folderHost_.empty()) std::filesystem::remove_all(folderHost_, ec);
    // The next test starts a fresh layer, which ends this one's objects: forget
    // them, so that a later program's shutdown does not release them again.
    ScreenState = ScreenStateRecord{};
    for (DrawObject& o : DrawObjectTable) o = DrawObject{};
  }

  // A fresh layer with the given desktop depth and a set-up screen.
  void Start(int32_t desktopBits, bool padded = false, bool setUp = true) {
    plat::test::Reset();
    plat::test::SetDesktopBitsForTest(desktopBits);
    plat::test::SetPaddedSurfaces(padded);
    ResetRecords();
    OpenWindow();
    if (setUp) {
      ASSERT_EQ(omDraw::Screen(640, 480, 1), 1);
    }
  }

  // "dNNN\name" relative to the program's directory, and the host file behind it.
  std::string Name(const std::string& file) {
    if (folder_.empty()) {
      static int counter = 0;
      char name[32];
      std::snprintf(name, sizeof name, "d%d_%d", static_cast<int>(getpid() % 10000), counter++);
      folder_ = name;
      folderHost_ = plat::ToHostPath(std::string(ExeDirectory(0)) + folder_);
      std::filesystem::create_directories(folderHost_);
    }
    return folder_ + "\\" + file;
  }
  std::string Host(const std::string& file) {
    Name(file);
    return testgame::HostJoin(folderHost_, file);
  }
  void WriteBmp(const std::string& file, int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
    testgame::WriteFile(Host(file), Bmp24(w, h, pixels));
  }

  // The back buffer's pixel at (x, y), read through a lock.
  uint32_t BackPixel(int32_t x, int32_t y) { return SurfacePixel(ScreenState.BackBuffer, x, y); }
  static uint32_t SurfacePixel(win::IDirectDrawSurface* s, int32_t x, int32_t y) {
    win::DDSURFACEDESC d;
    if (s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return 0xDEADBEEF;
    const auto* row = static_cast<const uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch;
    uint32_t v = 0;
    std::memcpy(&v, row + x * (d.ddpfPixelFormat.dwRGBBitCount / 8), d.ddpfPixelFormat.dwRGBBitCount / 8);
    s->Unlock(d.lpSurface);
    return v;
  }
  static void SetSurfacePixel(win::IDirectDrawSurface* s, int32_t x, int32_t y, uint32_t v) {
    win::DDSURFACEDESC d;
    ASSERT_EQ(s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr), win::DD_OK);
    auto* row = static_cast<uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch;
    std::memcpy(row + x * (d.ddpfPixelFormat.dwRGBBitCount / 8), &v, d.ddpfPixelFormat.dwRGBBitCount / 8);
    s->Unlock(d.lpSurface);
  }

  std::string folder_, folderHost_;
};

inline std::vector<std::string> BoxTexts() {
  std::vector<std::string> out;
  for (const auto& b : plat::test::MessageBoxes()) out.push_back(b.text);
  return out;
}

}  // namespace displaytest
