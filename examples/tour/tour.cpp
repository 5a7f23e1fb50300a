// The framework tour: a second program on the om framework. One scene per
// family of drawing operations; Left and Right switch scenes through the
// framework's screen transitions, Up and Down change the scene's main
// parameter, Space pauses the animation, Escape quits.
//
// Program arguments (after --): "scene=ID" starts at that scene; "check"
// prints every frame's parameter values on stdout and stamps the frame number
// into the frame's corners, so a capture can be matched with its values.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "om/om.h"
#include "tour.h"

extern const char GameTitle[] = "om tour";
extern const char ProgramHelp[] =
    "  -- scene=ID             start at a scene: transitions primitives raster filters blends\n"
    "                          light glow rotation warps tunnel wipes textboxes\n"
    "  -- check                print each frame's parameter values on stdout and stamp the\n"
    "                          frame number into the corners (for tests of captures)\n"
    "  Keys: Left/Right scene, Up/Down the scene's parameter, Space pause, Escape quit\n";

namespace tour {

Pictures Pics;

std::span<const Scene* const> SceneList();  // scenes.cpp

float Wave(float t, float period) {
  const float p = std::fmod(t / period, 1.0f);
  return p < 0.5f ? p * 2.0f : 2.0f - p * 2.0f;
}

int32_t Cycle(float t, float seconds, int32_t n) { return static_cast<int32_t>(t / seconds) % n; }

void Backdrop() { omDraw::DrawOpaque(0, 0, Pics.photo, 0, 0, 640, 480); }

Point Panel(int32_t i) { return {(i % 5) * 128, 76 + (i / 5) * 190}; }

void Label(int32_t x, int32_t y, const char* text) {
  omDraw::SelectFont(1, 12, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00FFFFFF, 0x00302010, 0);
  omDraw::DrawString(x, y, text);
  omDraw::ReleaseFont();
}

void Labels(const char* const* names, int32_t count) {
  omDraw::SelectFont(1, 12, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00FFFFFF, 0x00302010, 0);
  for (int32_t i = 0; i < count; ++i) omDraw::DrawString(Panel(i).x + 4, Panel(i).y + 130, names[i]);
  omDraw::ReleaseFont();
}

std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

uint16_t Raw(uint32_t r, uint32_t g, uint32_t b) {
  const ScreenStateRecord& s = ScreenState;
  return static_cast<uint16_t>(((r * s.RedMax / 255) << s.RedShift) | ((g * s.GreenMax / 255) << s.GreenShift) |
                               ((b * s.BlueMax / 255) << s.BlueShift));
}

namespace {

struct TourState {
  int32_t current = 0, target = 0;
  bool switching = false;
  int32_t pending = 0;  // scene steps asked for with Left and Right, not yet made
  int32_t switches = 0;
  bool paused = false;
  bool check = false;
  float t = 0.0f;
  int32_t adjust = 0;
  uint32_t frame = 0;  // frame functions run so far
};
TourState State;

// A key the tour reads once a frame. Its presses come from the framework's edges, which count a
// tap shorter than a frame as a press. Those edges read 0 while a transition runs, and a key still
// held when it ends reads as pressed again: there the tour takes the same down-or-tapped reading
// itself, so a press made during a transition is kept and a key held through one presses once.
// A press is a key down now that was up at the last reading, so a second tap right after a
// release counts too (the edge reads that as held).
struct TourKey {
  uint32_t code;
  KeyState edge = 0;
  bool down = false;
  bool toggle = false;  // the key's toggle bit at the last reading
};

// `uncovered`: the first reading after a cover was laid. No frame function runs while it is, and
// a tap made then is gone from the key state by now; the toggle bit, which flips with each press
// (not with auto-repeat), still tells of one.
bool Pressed(TourKey& key, bool uncovered) {
  const int32_t code = static_cast<int32_t>(key.code);
  bool down = false;
  if (TransitionState.Step == 0) {
    omSystem::UpdateKeyState(key.code, &key.edge);
    down = key.edge == 1 || key.edge == 3;
  } else {
    down = (win::GetKeyState(code) & 0x80) != 0 || (win::GetAsyncKeyState(code) & 1) != 0;
    key.edge = 0;  // as the framework leaves it
  }
  const bool toggle = (win::GetKeyState(code) & 1) != 0;
  const bool press = (down && !key.down) || (uncovered && toggle != key.toggle);
  key.down = down;
  key.toggle = toggle;
  return press;
}

TourKey RightKey{win::VK_RIGHT}, LeftKey{win::VK_LEFT}, UpKey{win::VK_UP}, DownKey{win::VK_DOWN},
    SpaceKey{win::VK_SPACE};

void Enter(int32_t index) {
  State.current = index;
  State.t = 0.0f;
  State.adjust = 0;
  omDraw::SetClipRect(0, 0, 640, 480);
}

// The tour's own scene change: cover with the card, switch framework scenes
// (1 and 2 take turns), reveal the new tour scene on its first frame.
void SwitchTo(int32_t index) {
  if (TransitionState.Step != 0 || State.switching) return;
  State.target = index;
  State.switching = true;
  FrameState.NextScene = FrameState.CurrentScene == 1 ? 2 : 1;
  TransitionState.Kind = State.switches % 13;
  TransitionState.Bands = 8;
  ++State.switches;
  omDraw::SetClipRect(0, 0, 640, 480);  // a wipe may have narrowed it; the cover needs it all
  omDraw::DrawOpaqueToObject(1, 0, 0, Pics.cover, 0, 0, 640, 480);
  omDraw::BeginTransitionOut();
}

// 32 pixels: 16 bits of the frame count, 8 of the scene, 8 of a check sum;
// in all four corners, as a transition may cover some of them.
void Stamp() {
  const uint32_t k = State.frame & 0xFFFF, s = static_cast<uint32_t>(State.current) & 0xFF;
  const uint32_t sum = (k * 7 + s * 13 + 0x5A) & 0xFF;
  const uint32_t bits = k | (s << 16) | (sum << 24);
  const int32_t xs[] = {0, 608}, ys[] = {0, 479};
  for (int32_t y : ys)
    for (int32_t x0 : xs)
      for (int32_t i = 0; i < 32; ++i)
        omDraw::FillRect(x0 + i, y, x0 + i + 1, y + 1,
                         (bits >> i) & 1 ? static_cast<uint16_t>(ScreenState.WhitePixel) : uint16_t{0});
}

void Caption(const Scene& scene, const Frame& f, int32_t count) {
  omDraw::FillRect(0, 0, 640, AreaTop, Raw(16, 24, 56));
  omDraw::FillRect(0, AreaBottom, 640, 480, Raw(16, 24, 56));
  omDraw::SelectFont(1, 16, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00FFFFFF, 0, 1);
  // The titles on one line and the values on their own, so neither runs off the screen.
  omDraw::DrawString(8, 6, Format("%d/%d  %s   %s", State.current + 1, count, scene.english, scene.japanese).c_str());
  omDraw::SetTextColors(0x0080E0FF, 0, 1);
  omDraw::DrawString(8, 30, f.values.c_str());
  omDraw::SetTextColors(0x00C0C0C0, 0, 1);
  omDraw::DrawString(8, AreaBottom + 4,
                     Format("Left/Right: scene   Up/Down: main parameter (%+d)   Space: %s   Esc: quit", State.adjust,
                            State.paused ? "paused" : "pause")
                         .c_str());
  omDraw::ReleaseFont();
}

void ParseArguments() {
  const std::span<const Scene* const> scenes = SceneList();
  std::string_view line = omSystem::CommandLine();
  while (!line.empty()) {
    const size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    if (word == "check") State.check = true;
    if (word.starts_with("scene=")) {
      for (size_t i = 0; i < scenes.size(); ++i)
        if (word.substr(6) == scenes[i]->id) State.current = static_cast<int32_t>(i);
    }
  }
}

void TourFrame() {
  const std::span<const Scene* const> scenes = SceneList();
  const int32_t count = static_cast<int32_t>(scenes.size());
  ++State.frame;
  const bool uncovered = State.switching && FrameState.SceneChanged;
  if (uncovered) {
    State.switching = false;
    Enter(State.target);
    omDraw::BeginTransitionIn();
  }
  if (Pressed(RightKey, uncovered)) ++State.pending;
  if (Pressed(LeftKey, uncovered)) --State.pending;
  if (State.pending != 0 && TransitionState.Step == 0 && !State.switching) {
    SwitchTo(((State.current + State.pending) % count + count) % count);
    State.pending = 0;
  }
  if (Pressed(UpKey, uncovered)) State.adjust = std::min(State.adjust + 1, 8);
  if (Pressed(DownKey, uncovered)) State.adjust = std::max(State.adjust - 1, -8);
  if (Pressed(SpaceKey, uncovered)) State.paused = !State.paused;
  if (!State.paused) State.t += FrameState.FrameSeconds;

  const Scene& scene = *scenes[static_cast<size_t>(State.current)];
  Frame f;
  f.t = State.t;
  f.adjust = State.adjust;
  f.paused = State.paused;
  scene.draw(f);
  Caption(scene, f, count);
  if (State.check) {
    Stamp();
    std::printf("tour frame=%u scene=%s t=%.6f adjust=%d transition=%d,%d,%d,%d %s\n", State.frame, scene.id, State.t,
                State.adjust, TransitionState.Kind, TransitionState.Step, TransitionState.Direction,
                TransitionState.Bands, f.log.c_str());
    std::fflush(stdout);  // the log must be whole however the program ends
  }
  omDraw::Present();
}

}  // namespace
}  // namespace tour

void StartPlay() {
  using tour::Pics;
  omDraw::Screen(640, 480, 1);
  omDraw::SetKeyColor(0);
  Pics.photo = omDraw::LoadObject("bmp\\photo.bmp", 2);
  Pics.cover = omDraw::LoadObject("bmp\\cover.bmp", 2);
  Pics.sprite = omDraw::LoadObject("bmp\\sprite.bmp", 2);
  Pics.texture = omDraw::LoadObject("bmp\\texture.bmp", 2);
  Pics.heat = omDraw::LoadObject("bmp\\heat.bmp", 2);
  Pics.glow = omDraw::LoadObject("bmp\\glow.bmp", 2);
  Pics.tiles = omDraw::SetTransitionTiles("bmp\\tiles.bmp");
  Pics.night = omDraw::LoadObject("bmp\\night.bmp", 2);
  Pics.emblem = omDraw::LoadObject("bmp\\emblem.bmp", 2);
  Pics.star = omDraw::LoadObject("bmp\\star.bmp", 2);
  Pics.water = omDraw::LoadObject("bmp\\water.bmp", 2);
  Pics.strip = omDraw::LoadObject("bmp\\strip.bmp", 2);
  Pics.reel = omDraw::LoadObject("bmp\\reel.bmp", 2);
  tour::ParseArguments();
  tour::Enter(tour::State.current);
  std::printf("tour: %zu scenes:", tour::SceneList().size());
  for (const tour::Scene* s : tour::SceneList()) std::printf(" %s", s->id);
  std::printf("\ntour: Left/Right scene, Up/Down parameter, Space pause, Esc quit\n");
  FrameState.CurrentScene = 1;
}

void OnActivate(int32_t) {}
void Scene1Frame() { tour::TourFrame(); }
void Scene2Frame() { tour::TourFrame(); }
