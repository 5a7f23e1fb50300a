// The SDL present: the picture goes to a streaming texture in its own pixel
// format (no conversion on our side) and is drawn at an integer scale,
// letterboxed in fullscreen. Losing the focus in fullscreen loses the surfaces.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ddraw/internal.h"
#include "ddraw/present.h"
#include "sdl/sdl_window.h"

namespace plat::present {
namespace {

struct Target {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Uint32 textureFormat = 0;
  int32_t textureW = 0, textureH = 0;
  bool focused = true;
  Uint64 lastBlank = 0;
};
Target T;

Uint32 SdlFormat(const PixelFormat& f) {
  if (f == Rgb555) return SDL_PIXELFORMAT_RGB555;
  if (f == Xrgb8888) return SDL_PIXELFORMAT_RGB888;
  return SDL_PIXELFORMAT_RGB565;
}

// An OpenGL renderer that is drawn by the processor (Mesa's llvmpipe, softpipe or
// swrast, as under Xvfb or without a GPU driver) costs a quarter of a core at
// 60 frames a second, spread over one thread per core.
bool IsProcessorGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
  if (!name) return false;
  const std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("Software Rasterizer") != n.npos;
}

// SDL's own software renderer, writing straight to the window system's image
// (without the window surface going through OpenGL again).
SDL_Renderer* SoftwareRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The renderer belongs to the window: a new window means a new renderer and texture.
bool Prepare(SDL_Window* window, const Frame& f) {
  if (window != T.window || !SDL_GetRenderer(window)) {
    T = Target{};
    T.window = window;
    T.renderer = SDL_GetRenderer(window);
    if (!T.renderer) {
      T.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
      // A user's explicit choice of driver stands.
      if (T.renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && IsProcessorGl(T.renderer)) {
        SDL_DestroyRenderer(T.renderer);
        T.renderer = SoftwareRenderer(window);
      }
    }
    if (!T.renderer) T.renderer = SoftwareRenderer(window);
    if (!T.renderer) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  }
  const Uint32 format = SdlFormat(f.format);
  if (!T.texture || T.textureFormat != format || T.textureW != f.width || T.textureH != f.height) {
    if (T.texture) SDL_DestroyTexture(T.texture);
    T.texture = SDL_CreateTexture(T.renderer, format, SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
    T.textureFormat = format;
    T.textureW = f.width;
    T.textureH = f.height;
    if (T.texture) SDL_SetTextureScaleMode(T.texture, SDL_ScaleModeNearest);
  }
  return T.texture != nullptr;
}

}  // namespace

void ShowSdl(const Frame& f) {
  SDL_Window* window = sdl::MainWindow();
  if (!window || !Prepare(window, f)) return;
  const bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (f.fullscreen && T.focused && !focused) display::LoseAll();
  T.focused = focused;
  SDL_UpdateTexture(T.texture, nullptr, f.pixels, f.pitch);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(T.renderer, &outW, &outH);
  int32_t scale = sdl::WindowScale();
  if (f.fullscreen || f.width * scale > outW || f.height * scale > outH)
    scale = std::max(1, std::min(outW / std::max(1, f.width), outH / std::max(1, f.height)));
  const SDL_Rect dest{(outW - f.width * scale) / 2, (outH - f.height * scale) / 2, f.width * scale, f.height * scale};
  sdl::SetClientViewport(dest, scale);
  SDL_SetRenderDrawColor(T.renderer, 0, 0, 0, 255);
  SDL_RenderClear(T.renderer);
  SDL_RenderCopy(T.renderer, T.texture, nullptr, &dest);
  SDL_RenderPresent(T.renderer);
}

// Sleeps to the display's next refresh boundary; the processor is not kept busy.
void WaitSdlVerticalBlank() {
  int hz = 60;
  SDL_DisplayMode mode;
  const int display = T.window ? SDL_GetWindowDisplayIndex(T.window) : 0;
  if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  // Every n-th refresh on a fast display, for at most 99 frames a second: games
  // of this kind drop each frame's fraction of a pixel, so at 100 frames or more
  // a piece moving 100 pixels a second would not move at all.
  const int everyNth = (hz + 98) / 99;
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 period = std::max<Uint64>(1, freq * static_cast<Uint64>(everyNth) / static_cast<Uint64>(hz));
  const Uint64 now = SDL_GetPerformanceCounter();
  const Uint64 next = (now / period + 1) * period;
  // Rounded up: a sleep cut short would wake before the boundary, and the next
  // frame would then find less than a millisecond left and not sleep at all.
  const Uint64 ms = ((next - now) * 1000 + freq - 1) / freq;
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  T.lastBlank = next;
}

}  // namespace plat::present
