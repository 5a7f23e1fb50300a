#include <gtest/gtest.h>

#include <vector>

#include "plat/platform.h"
#include "support/program.h"

namespace {

// A fresh game whose start-up selects scene 1 and the full clip rectangle.
void FreshGame() {
  testgame::FreshGame();
  testgame::Current().startPlay = [] {
    FrameState.CurrentScene = 1;
    omDraw::SetClipRect(0, 0, 640, 480);
  };
}

struct Seen {
  int32_t state;
  win::RECT clip;
};

// Scene 1 runs `frame(n)` in its frame n (from 1) and records the wipe
// state and clip rectangle that the frame function found on entry.
std::vector<Seen> RunScene(uint32_t frames, std::function<void(size_t)> frame) {
  std::vector<Seen> seen;
  testgame::Current().scene1 = [&] {
    seen.push_back({WipeState, ClipRect});
    frame(seen.size());
    omDraw::Present();
  };
  plat::test::SetFrameLimit(frames);
  testgame::RunProgram();
  return seen;
}

TEST(WipeAndSceneChange, ASceneChangeCancelsARunningWipeAndRestoresTheClip) {
  FreshGame();
  const auto seen = RunScene(6, [](size_t n) {
    if (n == 1) {
      ASSERT_EQ(omDraw::StartWipe(0, 4, 640.0f, 0), 1);
    }
    if (n >= 2) omDraw::StepWipe();
    if (n == 3) FrameState.CurrentScene = 2;  // no frame function: the loop runs on without one
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].state, 1);
  EXPECT_EQ(seen[1].clip.right, 0) << "the opening wipe starts collapsed";
  EXPECT_GT(seen[2].clip.right, 0);
  EXPECT_LT(seen[2].clip.right, 640);
  // Cancelled at the end of the frame that changed the scene.
  EXPECT_EQ(WipeState, 0);
  EXPECT_EQ(ClipRect.left, 0);
  EXPECT_EQ(ClipRect.right, 640);
  EXPECT_EQ(ClipRect.bottom, 480);
  EXPECT_EQ(WipeOpened, 0) << "a cancelled wipe did not complete";
  EXPECT_EQ(omDraw::StepWipe(), 0);
}

TEST(WipeAndSceneChange, AWipeRunsOnWithoutASceneChangeAndAClosedClipStaysClosed) {
  FreshGame();
  const auto running = RunScene(4, [](size_t n) {
    if (n == 1) {
      ASSERT_EQ(omDraw::StartWipe(1, 5, 60.0f, 0), 1);
    }
    else omDraw::StepWipe();
  });
  ASSERT_EQ(running.size(), 4u);
  for (size_t i = 1; i < running.size(); ++i) EXPECT_EQ(running[i].state, 2) << "frame " << i + 1;
  EXPECT_GT(running[3].clip.top, running[2].clip.top);

  // Closed (-1) is not a running wipe: the scene change keeps the empty clip for the next scene to open.
  FreshGame();
  RunScene(3, [](size_t n) {
    if (n == 1) omDraw::CloseWipe();
    if (n == 2) FrameState.CurrentScene = 2;
  });
  EXPECT_EQ(WipeState, -1);
  EXPECT_EQ(ClipRect.right, ClipRect.left);
  EXPECT_EQ(WipeRect.right, 640);
}

}  // namespace
