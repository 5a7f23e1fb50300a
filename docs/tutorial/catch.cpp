// "Catch": the tutorial's game. A block slides along the bottom under the arrow
// keys; Space rings a bell and counts; Return moves to a second scene through a
// transition; the best count is kept in a settings file. See docs/tutorial.md.
#include <om/om.h>

#include <cstdio>

extern const char GameTitle[] = "Catch";  // the window title and the single-instance name

namespace {

int32_t Sprites = 0;  // drawing object numbers (0 = not loaded)
int32_t Back = 0;
int32_t Bell = -1;    // sound object number (-1 = not loaded)
float BlockX = 300.0f;
int32_t Count = 0, Best = 0;
KeyState Left = 0, Right = 0, Space = 0, Enter = 0;

void DrawText(int32_t x, int32_t y, const char* text) {
  omDraw::SelectFont(1, 16, 0, 0, 0, 0);     // 1: the sans-serif face, 16 pixels
  omDraw::SetTextColors(0x00FFFFFF, 0, 1);  // white, transparent background
  omDraw::DrawString(x, y, text);
  omDraw::ReleaseFont();                    // before Present: the font holds the back buffer
}

}  // namespace

// Once, after the window exists.
void StartPlay() {
  omDraw::Screen(640, 480, 1);                   // the display, sound, fonts, timers
  omDraw::SetPackFile("data\\pictures.pak");     // made by: ompack pictures build/data/pictures.pak pictures
  Sprites = omDraw::LoadPack("block.bmp", 2);    // a picture from the pack
  Back = omDraw::LoadObject("art\\back.bmp", 2);  // or straight from a BMP file (art/ beside the program)
  omSound::SetPack("data\\sounds.pak");          // made by: ompack sounds build/data/sounds.pak sfx
  Bell = omSound::LoadPack("bell.wav", 3);       // three mix copies: rings may overlap
  Best = omSystem::LoadNumber("best.dat");        // a settings file (absent: 0 here)
  if (Best < 0) Best = 0;
  FrameState.CurrentScene = 1;
}

void OnActivate(int32_t) {}

// Scene 1: the game.
void Scene1Frame() {
  omSystem::UpdateKeyState(win::VK_LEFT, &Left);    // once a frame per key
  omSystem::UpdateKeyState(win::VK_RIGHT, &Right);
  omSystem::UpdateKeyState(win::VK_SPACE, &Space);
  omSystem::UpdateKeyState(win::VK_RETURN, &Enter);
  // Movement in pixels per second, scaled by the frame's measured time.
  const float speed = 240.0f * FrameState.FrameSeconds;
  if (Left == 1 || Left == 3) BlockX -= speed;
  if (Right == 1 || Right == 3) BlockX += speed;
  BlockX = BlockX < 0 ? 0 : BlockX > 610 ? 610 : BlockX;
  if (Space == 1) {
    omSound::Play(Bell, -1);  // the next free mix copy
    if (++Count > Best) omSystem::SaveNumber("best.dat", Best = Count);
  }
  if (Enter == 1) {
    FrameState.NextScene = 2;
    omDraw::BeginTransitionOut();  // ten frames; then scene 2 runs
  }

  omDraw::DrawOpaque(0, 0, Back, 0, 0, 640, 480);
  omDraw::DrawKeyed(static_cast<int32_t>(BlockX), 420, Sprites, 30, 0, 60, 30);  // tile 1, black is transparent
  char line[64];
  std::snprintf(line, sizeof line, "ベル %d 回 (最高 %d)", Count, Best);
  DrawText(20, 20, line);
  omDraw::Present();  // every frame function ends here
}

// Scene 2: a still page; Escape (handled by the framework) quits from anywhere.
void Scene2Frame() {
  if (FrameState.SceneChanged) omDraw::BeginTransitionIn();
  omDraw::ClearScreen();
  DrawText(200, 220, "おしまい (Esc で終わります)");
  omDraw::Present();
}
