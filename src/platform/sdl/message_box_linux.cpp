// The desktop's message boxes on Linux: SDL's own dialog.
#include <SDL.h>

#include "sdl/sdl_window.h"
#include "win/user.h"

namespace plat::sdl {

int32_t ShowBox(SDL_Window* window, const std::string& title, const std::string& text, BoxButtons buttons,
                BoxIcon icon) {
  const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, win::IDOK, "OK"}};
  const SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, win::IDNO, "No"},
                                            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, win::IDYES, "Yes"}};
  SDL_MessageBoxData data{};
  data.flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
               : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                          : SDL_MESSAGEBOX_INFORMATION;
  // SDL 2.26's X11 box adds the parent's position twice (over a window at x = 640 it
  // lands at 1280): with no parent it is centred on the display, as the game's window is.
  data.window = nullptr;
  data.title = title.c_str();
  data.message = text.c_str();
  data.numbuttons = buttons == BoxButtons::Ok ? 1 : 2;
  data.buttons = buttons == BoxButtons::Ok ? ok : yesNo;
  int chosen = -1;
  const bool onTop = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
  if (onTop) SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);  // so the box, now without a parent, shows above it
  const int shown = SDL_ShowMessageBox(&data, &chosen);
  if (onTop) SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
  if (shown != 0) return 0;  // no dialog here: the portable box answers
  // Closing the box without a button counts as the escape button.
  if (chosen < 0) chosen = buttons == BoxButtons::Ok ? win::IDOK : win::IDNO;
  return chosen;
}

}  // namespace plat::sdl
