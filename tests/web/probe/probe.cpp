// The browser tests' own program (built for the web only). Its command line says
// what to do:
//   settings  counts its runs in a settings file and prints "runs N"
//   missing   loads a picture that is not there (the framework's error box)
//   ask       asks a question in a box and prints "answer yes" or "answer no"
//   joystick  prints "joy B1 B2 DX DY" of joystick 0 whenever it changes
#include <cstdio>
#include <cstring>

#include <om/om.h>

extern const char GameTitle[] = "Probe";

void StartPlay() {
  omDraw::Screen(640, 480, 1);
  const char* task = omSystem::CommandLine();
  if (std::strstr(task, "settings")) {
    const int32_t runs = omSystem::LoadNumber("runs.dat") + 1;
    omSystem::SaveNumber("runs.dat", runs);
    std::printf("runs %d\n", static_cast<int>(runs));
  } else if (std::strstr(task, "missing")) {
    omDraw::LoadObject("bmp\\nothere.bmp", 2);
  } else if (std::strstr(task, "ask")) {
    std::printf("answer %s\n", omSystem::Ask("Keep going?") ? "yes" : "no");
  }
  std::fflush(stdout);
  FrameState.CurrentScene = 1;
}

void OnActivate(int32_t) {}

void Scene1Frame() {
  static bool watching = std::strstr(omSystem::CommandLine(), "joystick") != nullptr;
  static char last[64] = "";
  if (watching) {
    int32_t dx = 0, dy = 0;
    omSystem::JoyDirection(0, &dx, &dy);
    char now[64];
    std::snprintf(now, sizeof now, "joy %d %d %d %d", static_cast<int>(omSystem::JoyButton(0, 1)),
                  static_cast<int>(omSystem::JoyButton(0, 2)), static_cast<int>(dx), static_cast<int>(dy));
    if (std::strcmp(now, last) != 0) {
      std::printf("%s\n", now);
      std::fflush(stdout);
      std::strcpy(last, now);
    }
  }
  omDraw::ClearScreen();
  omDraw::Present();
}
