// What other parts of the SDL backend (the present step, audio) need to know
// of the window this backend opened.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace plat::sdl {

SDL_Window* MainWindow();  // null while no window is open
// Host pixels per client pixel; the client area is drawn scaled by it.
int32_t WindowScale();
// Called by every present with the picture's placement inside the window (it is
// centred at the largest integer scale that fits), so mouse positions map back
// to client pixels.
void SetClientViewport(const SDL_Rect& viewport, int32_t scale);
// The window system lost (part of) the window's picture: the next present sends all of it.
void NoteExposed();

}  // namespace plat::sdl
