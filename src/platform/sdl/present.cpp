// The SDL present. The picture is shown at the largest integer scale that fits
// the window, centred, with black bars (the mouse maps back through the same
// placement). Two paths:
// - a GPU renderer: the picture goes to a streaming texture in its own format
//   and the GPU scales it;
// - OpenGL drawn by the processor (Mesa's llvmpipe and kin: Xvfb, VMs, remote
//   desktops) or no GPU renderer at all: the picture is converted and scaled in
//   one pass straight into the window's own image. SDL's software scaling
//   converts pixel by pixel and costs most of a core at scale 2; our vectorised
//   pass costs about a memcpy of the bytes written.
// Losing the focus in fullscreen loses the surfaces.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "ddraw/convert.h"
#include "ddraw/internal.h"
#include "ddraw/present.h"
#include "sdl/sdl_window.h"

namespace plat::present {
namespace {

struct Target {
  SDL_Window* window = nullptr;
  // Texture path.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Uint32 textureFormat = 0;
  int32_t textureW = 0, textureH = 0;
  // Own-image path: what the bars were last cleared for.
  bool ownImage = false;
  convert::Dest32 dest{};
  const SDL_Surface* clearedSurface = nullptr;
  const void* clearedPixels = nullptr;
  int32_t clearedW = -1, clearedH = -1;
  SDL_Rect lastPicture{0, 0, 0, 0};
  // The image holds the frame before this one (only changed rows need converting).
  bool synced = false;
  std::vector<SDL_Rect> bands;

  bool focused = true;
};
Target T;
bool Exposed = false;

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

// The window images we write ourselves: 8 bits a channel in a 32-bit word.
bool DestFor(Uint32 format, convert::Dest32& dest) {
  switch (format) {
    case SDL_PIXELFORMAT_RGB888: dest = {false, 0}; return true;
    case SDL_PIXELFORMAT_ARGB8888: dest = {false, 0xFF000000u}; return true;
    case SDL_PIXELFORMAT_BGR888: dest = {true, 0}; return true;
    case SDL_PIXELFORMAT_ABGR8888: dest = {true, 0xFF000000u}; return true;
    default: return false;
  }
}

// The window's image straight from the window system (not through OpenGL
// again): the hint must be set before the window surface is first made.
bool UseOwnImage(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(window);
  return s && DestFor(s->format->format, T.dest);
}

// The renderer belongs to the window: a new window means a new choice of path.
bool Prepare(SDL_Window* window) {
  if (window == T.window && (T.ownImage || T.renderer)) return true;
  T = Target{};
  T.window = window;
  // A user's explicit choice of driver stands.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!chosen) {
    SDL_Renderer* gpu = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (gpu && !IsProcessorGl(gpu)) {
      T.renderer = gpu;
    } else {
      if (gpu) SDL_DestroyRenderer(gpu);
      T.ownImage = UseOwnImage(window);
    }
  }
  if (!T.ownImage && !T.renderer) {
    T.renderer = SDL_CreateRenderer(window, -1, chosen ? 0 : SDL_RENDERER_SOFTWARE);
    if (!T.renderer) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      T.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  return T.ownImage || T.renderer;
}

// The largest integer scale at which the picture fits `outW` × `outH`, centred;
// a window smaller than the picture shows its top-left part.
struct Placement {
  SDL_Rect rect;  // the picture in the window, may reach past its right and bottom
  int32_t scale;
};
Placement Place(int32_t w, int32_t h, int32_t outW, int32_t outH) {
  const int32_t scale = std::max(1, std::min(outW / std::max(1, w), outH / std::max(1, h)));
  const int32_t pw = w * scale, ph = h * scale;
  return {{std::max(0, (outW - pw) / 2), std::max(0, (outH - ph) / 2), pw, ph}, scale};
}

void ShowTexture(const Frame& f) {
  const Uint32 format = SdlFormat(f.format);
  if (!T.texture || T.textureFormat != format || T.textureW != f.width || T.textureH != f.height) {
    if (T.texture) SDL_DestroyTexture(T.texture);
    T.texture = SDL_CreateTexture(T.renderer, format, SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
    T.textureFormat = format;
    T.textureW = f.width;
    T.textureH = f.height;
    if (!T.texture) return;
    SDL_SetTextureScaleMode(T.texture, SDL_ScaleModeNearest);
  }
  SDL_UpdateTexture(T.texture, nullptr, f.pixels, f.pitch);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(T.renderer, &outW, &outH);
  const Placement p = Place(f.width, f.height, outW, outH);
  sdl::SetClientViewport(p.rect, p.scale);
  SDL_SetRenderDrawColor(T.renderer, 0, 0, 0, 255);
  SDL_RenderClear(T.renderer);
  SDL_RenderCopy(T.renderer, T.texture, nullptr, &p.rect);
  SDL_RenderPresent(T.renderer);
}

void ShowOwnImage(const Frame& f) {
  SDL_Surface* s = SDL_GetWindowSurface(T.window);  // made anew after a resize
  if (!s || !DestFor(s->format->format, T.dest)) {
    T.synced = false;
    return;
  }
  const Placement p = Place(f.width, f.height, s->w, s->h);
  sdl::SetClientViewport(p.rect, p.scale);
  // The bars are black once per image; after that only the picture changes.
  const bool fresh = s != T.clearedSurface || s->pixels != T.clearedPixels || s->w != T.clearedW ||
                     s->h != T.clearedH;
  if (fresh) {
    for (int32_t y = 0; y < s->h; ++y)
      std::memset(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, 0,
                  static_cast<size_t>(s->w) * 4);
    T.clearedSurface = s;
    T.clearedPixels = s->pixels;
    T.clearedW = s->w;
    T.clearedH = s->h;
  }
  // Only what fits the image (a window smaller than the picture crops it).
  const int32_t visibleW = std::min(f.width, (s->w - p.rect.x) / p.scale);
  const int32_t visibleH = std::min(f.height, (s->h - p.rect.y) / p.scale);
  if (visibleW <= 0 || visibleH <= 0) {
    T.synced = false;
    return;
  }
  const SDL_Rect picture{p.rect.x, p.rect.y, visibleW * p.scale, visibleH * p.scale};
  // Rows the primary surface says are unchanged since the last frame are
  // already in the image: a game redraws every frame, but most of its rows come
  // out the same. The window system then copies less too.
  const bool all = fresh || Exposed || !T.synced || !f.changedRows ||
                   std::memcmp(&picture, &T.lastPicture, sizeof picture) != 0;
  T.lastPicture = picture;
  const auto changed = [&](int32_t y) { return all || f.changedRows[y] != 0; };
  T.bands.clear();
  for (int32_t y = 0; y < visibleH;) {
    if (!changed(y)) {
      ++y;
      continue;
    }
    int32_t end = y + 1;
    while (end < visibleH && changed(end)) ++end;
    const convert::Image band{f.pixels + static_cast<ptrdiff_t>(y) * f.pitch, f.pitch, visibleW, end - y};
    uint8_t* to = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(p.rect.y + y * p.scale) * s->pitch +
                  static_cast<ptrdiff_t>(p.rect.x) * 4;
    convert::ConvertScaled(SourceOf(f.format), band, T.dest, to, s->pitch, p.scale);
    T.bands.push_back({picture.x, picture.y + y * p.scale, picture.w, (end - y) * p.scale});
    y = end;
  }
  T.synced = true;
  const bool whole = fresh || Exposed;
  Exposed = false;
  if (whole) SDL_UpdateWindowSurface(T.window);
  else if (!T.bands.empty()) SDL_UpdateWindowSurfaceRects(T.window, T.bands.data(), static_cast<int>(T.bands.size()));
}

}  // namespace

void ShowSdl(const Frame& f) {
  SDL_Window* window = sdl::MainWindow();
  if (!window || !Prepare(window)) {
    T.synced = false;
    return;
  }
  const bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (f.fullscreen && T.focused && !focused) display::LoseAll();
  T.focused = focused;
  if (T.ownImage) ShowOwnImage(f);
  else ShowTexture(f);
}

}  // namespace plat::present

namespace plat::sdl {
void NoteExposed() { present::Exposed = true; }
}  // namespace plat::sdl
