// Running the program frame by frame on the headless layer, with per-frame actions.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "om/om.h"
#include "win/mm.h"
#include "plat/test.h"
#include "support/records.h"
#include "support/test_game.h"

namespace testgame {

struct FrameRecord {
  uint32_t now = 0;
  float frameSeconds = 0;
  int32_t sceneChanged = 0;
  int32_t blink = 0;
  int32_t currentScene = 0;
};

// Starts a fresh layer and a game whose StartPlay selects scene 1.
inline void FreshGame(uint32_t clockMs = 1000) {
  plat::test::Reset(clockMs);
  ResetFrameworkRecords();
  Reset();
  Current().startPlay = [] { FrameState.CurrentScene = 1; };
}

// Runs the program; `actions[n]` runs inside frame n (counted from 1).
// Stops after `limit` frames (the window is closed as a user would).
inline std::vector<FrameRecord> RunFrames(uint32_t limit, std::map<uint32_t, std::function<void()>> actions = {},
                                         int32_t* exitCode = nullptr) {
  std::vector<FrameRecord> frames;
  Current().scene1 = [&] {
    frames.push_back({win::timeGetTime(), FrameState.FrameSeconds, FrameState.SceneChanged, FrameState.Blink,
                      FrameState.CurrentScene});
    if (auto it = actions.find(static_cast<uint32_t>(frames.size())); it != actions.end()) it->second();
    omDraw::Present();
  };
  plat::test::SetFrameLimit(limit);
  const int32_t code = RunProgram();
  if (exitCode) *exitCode = code;
  return frames;
}

}  // namespace testgame
