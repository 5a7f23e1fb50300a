// What other parts of the SDL backend (the present step, audio) need to know
// of the window this backend opened.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace plat::sdl {

SDL_Window* MainWindow();  // null while no window is open
// Host pixels per client pixel; the client area is drawn scaled by it.
int32_t WindowScale();
// Called when the presented picture's placement inside the window changes
// (letterboxing in fullscreen), so mouse positions map back to client pixels.
void SetClientViewport(const SDL_Rect& viewport, int32_t scale);

}  // namespace plat::sdl
