// The present dispatcher and --capture FRAME:FILE.
#include <cstdio>
#include <vector>

#include "winmm/clock.h"
#include "ddraw/present.h"
#include "plat/options.h"
#include "plat/platform.h"

namespace plat::present {

void Show(const Frame& frame) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  const uint32_t now = CurrentFrame();
  for (const FrameCapture& c : CurrentOptions().captures) {
    if (c.frame == now && !WriteBmp24(c.file, frame)) {
      std::fprintf(stderr, "error: cannot write the capture of frame %u to %s\n", now, c.file.c_str());
      NoteOutputFailure();
    }
  }
  if (ActiveBackend() == Backend::Sdl) ShowSdl(frame);
  else ShowHeadless(frame);
}

void WaitVerticalBlank() {
  if (ActiveBackend() == Backend::Sdl && !clock::IsVirtual()) WaitSdlVerticalBlank();
  else clock::WaitVerticalBlank();
}

void Reset() { ResetHeadless(); }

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
  const PixelTarget t{const_cast<uint8_t*>(f.pixels), f.width, f.height, f.pitch, f.format};
  for (int32_t y = 0; y < f.height; ++y) {
    uint8_t* dst = out.data() + 54 + static_cast<size_t>(f.height - 1 - y) * row;
    for (int32_t x = 0; x < f.width; ++x) {
      uint8_t r, g, b;
      PixelToRgb8(f.format, t.Read(x, y), r, g, b);
      dst[3 * x] = b;
      dst[3 * x + 1] = g;
      dst[3 * x + 2] = r;
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace plat::present
