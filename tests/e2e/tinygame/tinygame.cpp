// The smallest game on the installed framework: one scene that draws a picture
// and a line of text; Escape quits (the shell's own key).
#include <om/om.h>

extern const char GameTitle[] = "Tiny";

// Program texts are CP932 byte strings with every compiler; "ソ表" holds 0x5C
// (a backslash) as the second byte of both characters.
constexpr char Sample[] = "ソ表";
static_assert(sizeof Sample == 5 && Sample[0] == '\x83' && Sample[1] == '\x5c' && Sample[2] == '\x95' &&
              Sample[3] == '\x5c', "program texts are not CP932");

namespace {
int32_t Picture = 0;
}

void StartPlay() {
  omDraw::Screen(640, 480, 1);
  Picture = omDraw::LoadObject("block.bmp", 2);
  FrameState.CurrentScene = 1;
}

void OnActivate(int32_t) {}

void Scene1Frame() {
  omDraw::ClearScreen();
  omDraw::DrawKeyed(100, 100, Picture, 30, 0, 60, 30);  // tile 1 (tile 0 is transparent)
  omDraw::SelectFont(1, 16, 0, 0, 0, 0);
  omDraw::SetTextColors(0xFFFFFF, 0, 1);
  omDraw::DrawString(100, 200, "小さなゲーム");
  omDraw::ReleaseFont();  // the font holds the back buffer's device context until released
  omDraw::Present();
}
