// The present dispatcher, --capture FRAME:FILE and the frame-time log.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "winmm/clock.h"
#include "ddraw/present.h"
#include "plat/options.h"
#include "plat/platform.h"

namespace plat::present {
namespace {

// OM_FRAME_TIMES=FILE: one line per shown frame, the microseconds since the
// previous one (for measuring the frame rate a user gets; written as it runs).
void LogFrameTime() {
  static std::FILE* log = [] {
    const char* path = std::getenv("OM_FRAME_TIMES");
    return path && *path ? std::fopen(path, "w") : nullptr;
  }();
  if (!log) return;
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last{};
  const Clock::time_point now = Clock::now();
  if (last != Clock::time_point{}) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
    std::fprintf(log, "%lld\n", static_cast<long long>(us));
    std::fflush(log);  // complete however the program ends
  }
  last = now;
}

}  // namespace

void Show(const Frame& frame) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  const uint32_t now = CurrentFrame();
  for (const FrameCapture& c : CurrentOptions().captures) {
    if (c.frame == now && !WriteBmp24(c.file, frame)) {
      std::fprintf(stderr, "error: cannot write the capture of frame %u to %s (%s)\n", now, c.file.c_str(),
                   std::strerror(errno));
      NoteOutputFailure();
    }
  }
  if (ActiveBackend() == Backend::Sdl) ShowSdl(frame);
  else ShowHeadless(frame);
  LogFrameTime();
}

void WaitVerticalBlank() {
  if (ActiveBackend() == Backend::Sdl && !clock::IsVirtual()) WaitSdlVerticalBlank();
  else clock::WaitVerticalBlank();
}

void Reset() { ResetHeadless(); }

convert::Source SourceOf(const PixelFormat& f) {
  if (f == Rgb555) return convert::Source::Rgb555;
  if (f.bits == 32) return convert::Source::Xrgb8888;
  return convert::Source::Rgb565;
}

bool WriteBmp24(const std::string& path, const Frame& f) {
  const uint32_t row = (static_cast<uint32_t>(f.width) * 3 + 3) / 4 * 4;
  const uint32_t image = row * static_cast<uint32_t>(f.height);
  std::vector<uint8_t> out(54 + static_cast<size_t>(image), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(f.width));
  put32(22, static_cast<uint32_t>(f.height));
  out[26] = 1;
  out[28] = 24;
  put32(34, image);
  put32(38, 2835);
  put32(42, 2835);
  // The same conversion as the window's, so a capture holds what was shown.
  std::vector<uint32_t> rgb(static_cast<size_t>(f.width));
  const convert::Source source = SourceOf(f.format);
  for (int32_t y = 0; y < f.height; ++y) {
    convert::ConvertRow(source, f.pixels + static_cast<ptrdiff_t>(y) * f.pitch, {}, rgb.data(), f.width);
    uint8_t* dst = out.data() + 54 + static_cast<size_t>(f.height - 1 - y) * row;
    for (int32_t x = 0; x < f.width; ++x) {
      const uint32_t p = rgb[static_cast<size_t>(x)];
      dst[3 * x] = static_cast<uint8_t>(p);
      dst[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      dst[3 * x + 2] = static_cast<uint8_t>(p >> 16);
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (std::fclose(file) == 0 && ok) return true;
  // A cut picture is no capture: the file goes (a device named as the file stays).
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return false;
}

}  // namespace plat::present
