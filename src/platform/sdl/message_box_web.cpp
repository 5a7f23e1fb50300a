// The browser's message boxes: a dialog in the page (web/om-page.js), not alert(),
// which would stop the page and its sound. The program waits for the answer while
// the page runs on (Asyncify).
#include <emscripten.h>

#include "sdl/sdl_window.h"
#include "win/user.h"

namespace plat::sdl {
namespace {

EM_JS(int, om_web_show_box, (const char* title, const char* text, int yesNo), {
  return Asyncify.handleSleep(function(wakeUp) {
    if (typeof OmPage === 'undefined') { wakeUp(0); return; }
    OmPage.showBox(UTF8ToString(title), UTF8ToString(text), yesNo !== 0, wakeUp);
  });
});

}  // namespace

int32_t ShowBox(SDL_Window*, const std::string& title, const std::string& text, BoxButtons buttons, BoxIcon) {
  return om_web_show_box(title.c_str(), text.c_str(), buttons == BoxButtons::YesNo ? 1 : 0);
}

}  // namespace plat::sdl
