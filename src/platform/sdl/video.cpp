// The SDL window system: one real window, its events as window messages,
// cursor, text input and message boxes.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "user/events.h"
#include "user/video_driver.h"
#include "plat/options.h"
#include "sdl/sdl_window.h"
#include "win/user.h"

namespace plat {
namespace {

// Drives one SDL window on behalf of the emulated Win32 layer. MakeSdlVideo starts SDL's video
// subsystem and hands out the driver, OpenWindow creates the window, and PollEvents or WaitEvents
// pass SDL events to Handle, which turns them into calls to the events functions. Mouse positions
// cross between window and client pixels through ClientViewport, which OpenWindow seeds and each
// present replaces, so input follows the picture as last placed. OpenWindowHandle lets code
// outside the class reach the same window.
win::UINT VirtualKey(const SDL_Keysym& key) {
  const SDL_Keycode k = key.sym;
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<win::UINT>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<win::UINT>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return win::VK_F1 + static_cast<win::UINT>(k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return win::VK_NUMPAD0 + 1 + static_cast<win::UINT>(k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0: return win::VK_NUMPAD0;
    case SDLK_LEFT: return win::VK_LEFT;
    case SDLK_RIGHT: return win::VK_RIGHT;
    case SDLK_UP: return win::VK_UP;
    case SDLK_DOWN: return win::VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return win::VK_RETURN;
    case SDLK_ESCAPE: return win::VK_ESCAPE;
    case SDLK_SPACE: return win::VK_SPACE;
    case SDLK_TAB: return win::VK_TAB;
    case SDLK_BACKSPACE: return win::VK_BACK;
    case SDLK_LSHIFT: return win::VK_LSHIFT;
    case SDLK_RSHIFT: return win::VK_RSHIFT;
    case SDLK_LCTRL: return win::VK_LCONTROL;
    case SDLK_RCTRL: return win::VK_RCONTROL;
    case SDLK_LALT: return win::VK_LMENU;
    case SDLK_RALT: return win::VK_RMENU;
    case SDLK_INSERT: return win::VK_INSERT;
    case SDLK_DELETE: return win::VK_DELETE;
    case SDLK_HOME: return win::VK_HOME;
    case SDLK_END: return win::VK_END;
    case SDLK_PAGEUP: return win::VK_PRIOR;
    case SDLK_PAGEDOWN: return win::VK_NEXT;
    case SDLK_PAUSE: return win::VK_PAUSE;
    case SDLK_CAPSLOCK: return win::VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return win::VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return win::VK_SCROLL;
    case SDLK_PRINTSCREEN: return win::VK_SNAPSHOT;
    case SDLK_KP_MULTIPLY: return win::VK_MULTIPLY;
    case SDLK_KP_PLUS: return win::VK_ADD;
    case SDLK_KP_MINUS: return win::VK_SUBTRACT;
    case SDLK_KP_PERIOD: return win::VK_DECIMAL;
    case SDLK_KP_DIVIDE: return win::VK_DIVIDE;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    case SDLK_BACKQUOTE: return 0xC0;
    default: return 0;
  }
}

// Where the picture lies in the window, and how many window pixels one client pixel covers.
struct Viewport {
  SDL_Rect rect{0, 0, 0, 0};
  int32_t scale = 1;
};

// A second, non-owning copy of SdlVideo::window_ for MainWindow; OpenWindow and CloseWindow keep
// the two in step.
SDL_Window* OpenWindowHandle = nullptr;
Viewport ClientViewport;

class SdlVideo final : public VideoDriver {
 public:
  // The window goes first, while the subsystem it belongs to is still up; the quit balances the
  // init in MakeSdlVideo.
  ~SdlVideo() override {
    CloseWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  const char* Name() const override { return "sdl"; }

  win::SIZE DesktopSize() override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {1024, 768};
    return {mode.w, mode.h};
  }

  bool OpenWindow(const HostWindowSpec& spec) override {
    const int32_t w = spec.client.right - spec.client.left, h = spec.client.bottom - spec.client.top;
    // Chosen first because both size and position depend on it. A client 640 wide at left 320 with
    // scale 2 starts at 320 + 320 - 640 = 0, keeping its centre at 640; negative results are
    // raised to 0.
    scale_ = ChooseScale(w, h);
    // Created hidden, so that nothing appears until SetVisible, here or later.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    // The picture follows the window's size (largest integer scale, black bars).
    flags |= spec.popup ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    // Centre the scaled window where the program centred its client area.
    const int32_t x = spec.client.left + w / 2 - w * scale_ / 2, y = spec.client.top + h / 2 - h * scale_ / 2;
    // Made ready for an accelerated renderer at once: otherwise creating the
    // renderer later replaces the window with a new one (a new id for the
    // window system, a moment without a window).
    window_ = SDL_CreateWindow(spec.titleUtf8.c_str(), std::max(0, x), std::max(0, y), w * scale_, h * scale_,
                               flags | SDL_WINDOW_OPENGL);
    // Second try without the OpenGL flag, for systems where no window with OpenGL can be made.
    if (!window_)
      window_ = SDL_CreateWindow(spec.titleUtf8.c_str(), std::max(0, x), std::max(0, y), w * scale_, h * scale_, flags);
    if (!window_) {
      std::fprintf(stderr, "cannot open the window: %s\n", SDL_GetError());
      return false;
    }
    // Never smaller than the picture at scale 1, so no part of it is cut off.
    if (!spec.popup) SDL_SetWindowMinimumSize(window_, w, h);
    OpenWindowHandle = window_;
    // A first placement, so that mouse positions can be mapped before anything is presented. A
    // fullscreen window is usually larger than this; the first present puts in the centred
    // rectangle.
    ClientViewport = {{0, 0, w * scale_, h * scale_}, scale_};
    if (spec.visible) SetVisible(true);
    return true;
  }

  // May be called again after the window is gone, as the destructor does.
  void CloseWindow() override {
    if (!window_) return;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    OpenWindowHandle = nullptr;
  }

  void SetVisible(bool visible) override {
    if (!window_) return;
    if (visible) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    } else {
      SDL_HideWindow(window_);
    }
  }
  // Only minimises: false does nothing, and Raise is what restores the window.
  void SetMinimised(bool minimised) override {
    if (window_ && minimised) SDL_MinimizeWindow(window_);
  }
  void SetTopmost(bool topmost) override {
    if (window_) SDL_SetWindowAlwaysOnTop(window_, topmost ? SDL_TRUE : SDL_FALSE);
  }
  void Raise() override {
    if (!window_) return;
    // Only what is needed: restoring or showing a mapped window remaps it on some window systems.
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    if (flags & SDL_WINDOW_HIDDEN) SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }
  void MoveClientTo(int32_t x, int32_t y) override {
    if (window_) SDL_SetWindowPosition(window_, x, y);
  }

  void PollEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }
  // Handles at most one event, so a wait ends at the first arrival; whatever else is queued stays
  // for the next call.
  void WaitEvents(uint32_t timeoutMs) override {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs))) Handle(e);
  }

  void SetCursorShown(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }
  // The inverse of ToClient, aiming at the top-left window pixel of the client pixel. With the
  // picture at 80 and scale 2, client x 100 becomes 280, and ToClient gives back (280 - 80) / 2 =
  // 100.
  void WarpCursor(int32_t x, int32_t y) override {
    if (window_) {
      SDL_WarpMouseInWindow(window_, ClientViewport.rect.x + x * ClientViewport.scale,
                            ClientViewport.rect.y + y * ClientViewport.scale);
    }
  }
  // Null lifts the confinement. The rectangle is worked out once, from the placement current at
  // the call.
  void ConfineCursor(const win::RECT* client) override {
    if (!window_) return;
    if (!client) {
      SDL_SetWindowMouseRect(window_, nullptr);
      return;
    }
    const int32_t s = ClientViewport.scale;
    const SDL_Rect r{ClientViewport.rect.x + client->left * s, ClientViewport.rect.y + client->top * s,
                     (client->right - client->left) * s, (client->bottom - client->top) * s};
    SDL_SetWindowMouseRect(window_, &r);
  }
  void SetTextInput(bool on) override {
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
  void SetScreenSaver(bool allowed) override {
    if (allowed) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
  }

  // A 0 from ShowBox means no box was shown; MessageBoxA then writes the text to stderr and takes
  // the default answer.
  int32_t ShowMessageBox(const std::string& title, const std::string& text, BoxButtons buttons,
                         BoxIcon icon) override {
    return sdl::ShowBox(window_, title, text, buttons, icon);
  }

 private:
  int32_t ChooseScale(int32_t w, int32_t h) const {
    const int32_t asked = CurrentOptions().scale;
    SDL_Rect usable;
    // Also keeps the divisions below from dividing by zero; a scale that was not asked for becomes
    // 1.
    if (w <= 0 || h <= 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::max(1, asked);
    if (asked > 0) {
      // A window larger than the screen could not be seen whole (and costs memory for nothing).
      const int32_t fits = std::max(1, std::min(usable.w / w, usable.h / h));
      if (asked <= fits) return asked;
      std::fprintf(stderr, "--scale %d does not fit the screen's usable area (%dx%d): using scale %d\n", asked,
                   usable.w, usable.h, fits);
      return fits;
    }
    // Leave room for the window frame and panels: "comfortably" is 90 % of the usable area.
    const int32_t s = std::min(usable.w * 9 / 10 / w, usable.h * 9 / 10 / h);
    return std::max(1, s);
  }

  // Positions over the black bars are not clamped: with the picture at 80 and scale 2, window x 70
  // gives -5, and points past the right edge exceed the client width.
  win::POINT ToClient(int32_t x, int32_t y) const {
    const int32_t s = std::max(1, ClientViewport.scale);
    return {(x - ClientViewport.rect.x) / s, (y - ClientViewport.rect.y) / s};
  }

  void Handle(const SDL_Event& e) {
    // Events may still be queued after CloseWindow; they are dropped here.
    if (!window_) return;
    const Uint32 id = SDL_GetWindowID(window_);
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.windowID != id) break;
        // Keys without a virtual key code give 0 and are ignored.
        if (const win::UINT vk = VirtualKey(e.key.keysym))
          events::Key(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.windowID != id) break;
        const win::POINT p = ToClient(e.motion.x, e.motion.y);
        events::MouseMove(p.x, p.y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.windowID != id) break;
        const int32_t button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
        if (button < 0) break;
        const win::POINT p = ToClient(e.button.x, e.button.y);
        // MouseButton takes no position, so the move has to be reported before it.
        events::MouseMove(p.x, p.y);
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Only the second press of a series counts as a double click; a third (clicks == 3) is a
        // plain press again, and so is no release.
        events::MouseButton(button, down, down && e.button.clicks == 2);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: events::Focus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: events::Focus(false); break;
          case SDL_WINDOWEVENT_CLOSE: events::CloseRequest(); break;
          case SDL_WINDOWEVENT_MOVED: events::Moved(e.window.data1, e.window.data2); break;
          // Nothing is drawn here; the flag makes the next ShowOwnImage convert and send the whole
          // picture, not just changed rows.
          case SDL_WINDOWEVENT_EXPOSED: sdl::NoteExposed(); break;
          default: break;
        }
        break;
      default:
        break;
    }
  }

  SDL_Window* window_ = nullptr;
  // The scale the window was opened with. After a resize the picture's scale may differ, so the
  // mouse mapping uses ClientViewport.scale instead.
  int32_t scale_ = 1;
};

}  // namespace

namespace sdl {
SDL_Window* MainWindow() { return OpenWindowHandle; }
int32_t WindowScale() { return ClientViewport.scale; }
// Keeps the scale at 1 or more, since ToClient divides by it.
void SetClientViewport(const SDL_Rect& viewport, int32_t scale) { ClientViewport = {viewport, std::max(1, scale)}; }
}  // namespace sdl

// Returns null with the reason in `why` when no usable display is found. The hints come before
// SDL_InitSubSystem because the driver is chosen during that call.
std::unique_ptr<VideoDriver> MakeSdlVideo(std::string& why) {
  // SDL would otherwise catch SIGINT and SIGTERM and turn them into SDL_QUIT, which Handle does
  // not act on.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The click that gives the window focus also arrives as a mouse press instead of being
  // swallowed.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Unless the user chose a driver, only the host's own are tried: SDL would
  // otherwise end on its invisible "offscreen" window, and try Wayland (which
  // complains on stderr) where only X is set.
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  // A variable that is set but empty counts as no choice.
  const bool userChoice = chosen && *chosen;
  if (!userChoice) SDL_SetHint(SDL_HINT_VIDEODRIVER, HostVideoDrivers().c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  // SDL may return null here, from which a std::string must not be built.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // These drivers show nothing on screen, so they are accepted only when the user named one. The
  // init is undone by hand, as no SdlVideo exists yet to do it.
  if (!userChoice && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = "no display server answers";
    return nullptr;
  }
  SDL_DisableScreenSaver();
  return std::make_unique<SdlVideo>();
}

}  // namespace plat
