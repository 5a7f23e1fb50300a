// What other parts of the SDL backend (the present step, audio) need to know
// of the window this backend opened.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "user/video_driver.h"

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
// Shows a modal box over the window and waits for the player's answer (IDOK,
// IDYES, IDNO); 0 when no box can be shown.
int32_t ShowBox(SDL_Window* window, const std::string& titleUtf8, const std::string& textUtf8, BoxButtons buttons,
                BoxIcon icon);

}  // namespace plat::sdl
