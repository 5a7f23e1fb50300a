// The desktop's frame wait.
#include <SDL.h>

#include <algorithm>

#include "ddraw/present.h"
#include "sdl/sdl_window.h"

namespace plat::present {

// Sleeps to the display's next refresh boundary; the processor is not kept busy.
void WaitSdlVerticalBlank() {
  int hz = 60;
  SDL_DisplayMode mode;
  const int display = sdl::MainWindow() ? SDL_GetWindowDisplayIndex(sdl::MainWindow()) : 0;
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
}

}  // namespace plat::present
