/*
 * Gives the fuzz targets a process-wide set-up and turns input bytes into files the framework can
 * open. StartOnce comes first, as it creates the folder that Write fills and registers its removal
 * at exit. The process id in the folder name keeps targets running side by side apart.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "om/om.h"
#include "plat/paths.h"
#include "plat/test.h"
#include "win/user.h"

namespace fuzz {
namespace {

std::string Folder() { return "fz" + std::to_string(getpid()); }

win::LRESULT Proc(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) { return win::DefWindowProcA(w, m, wp, lp); }

void RemoveFolder() {
  // With an error code remove_all reports a failed deletion instead of throwing, and an exception
  // leaving an exit handler would end the process.
  std::error_code ec;
  std::filesystem::remove_all(plat::ToHostPath(std::string(ExeDirectory(0)) + Folder()), ec);
}

}  // namespace

void StartOnce(bool screen) {
  static bool started = false;
  // The first call decides: after StartOnce(false), a later StartOnce(true) opens no window.
  if (started) return;
  started = true;
  plat::test::Reset(1000);
  omSystem::InitState();
  std::filesystem::create_directories(plat::ToHostPath(std::string(ExeDirectory(0)) + Folder()));
  std::atexit(RemoveFolder);
  if (!screen) return;
  win::WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "DEFAULT";
  win::RegisterClassA(&wc);
  AppState.MainWindow = win::CreateWindowExA(0, "DEFAULT", "fuzz", win::WS_CAPTION | win::WS_SYSMENU, 0, 0, 646, 505,
                                             nullptr, nullptr, nullptr, nullptr);
  omDraw::Screen(640, 480, 1);
}

std::string Rel(const std::string& name) { return Folder() + "\\" + name; }
std::string Host(const std::string& name) { return plat::ToHostPath(std::string(ExeDirectory(0)) + Rel(name)); }

void Write(const std::string& name, std::string_view bytes) {
  std::ofstream f(Host(name), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ForgetReports() {
  plat::test::ClearMessageBoxes();
  AppState.ErrorFlag = 0;
}

// A view, not a copy: it is valid only as long as data is.
std::string_view Bytes(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
