/*
 * Runs the whole program, from start-up through its frame loop to the end, on a virtual clock with
 * injected input, and compares what frames saw with what they should see. FreshGame comes first in
 * each test; hooks, clock settings and the frame limit follow, and then RunFrames or RunProgram
 * plays the program to its end. Hooks run inside the program, so they can read the global state
 * records as a frame sees them, or change them for the frames after. Actions given to RunFrames
 * are keyed by frame number, counted from 1.
 */
#include <gtest/gtest.h>

#include "plat/display_test.h"
#include "plat/platform.h"
#include "support/program.h"
#include "win/mm.h"

using testgame::FreshGame;
using testgame::RunFrames;

TEST(MainLoop, FirstFrameOfTheFirstSceneCountsAsASceneChange) {
  FreshGame();
  const auto frames = RunFrames(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].sceneChanged, 1);
  EXPECT_EQ(frames[1].sceneChanged, 0);
  EXPECT_EQ(frames[2].sceneChanged, 0);
}

TEST(MainLoop, SceneChangedIsSetForExactlyTheFirstFrameOfANewScene) {
  FreshGame();
  std::vector<int32_t> seen;
  testgame::Current().scene1 = [&] {
    seen.push_back(FrameState.SceneChanged);
    if (seen.size() == 2) FrameState.CurrentScene = 2;  // no frame function: runs nothing
    if (seen.size() == 3) FAIL() << "scene 1 ran after the switch";
  };
  // Scene 1 takes two of the five frames. The other three leave room for a late call of its
  // function to show up.
  plat::test::SetFrameLimit(5);
  testgame::RunProgram();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(FrameState.CurrentScene, 2);
}

TEST(MainLoop, FrameSecondsIsTheTimeSinceThePreviousFrame) {
  FreshGame(5000);
  // The clock is reset at the end of start-up; a start-up that takes long does not show.
  testgame::Current().startPlay = [] {
    FrameState.CurrentScene = 1;
    plat::test::AdvanceClock(3000);
  };
  const auto frames = RunFrames(61);
  ASSERT_EQ(frames.size(), 61u);
  // The first frame is measured from the reset at the end of start-up: no time
  // has passed on the virtual clock. Every frame after it ends on a 1/60 s step.
  EXPECT_EQ(frames[0].frameSeconds, 0.0f);
  float total = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    // The timer counts whole milliseconds, so a step of 16.67 ms reads as 16 or 17. The tolerance
    // admits that error for one frame.
    EXPECT_NEAR(frames[i].frameSeconds, 1.0 / 60, 0.0011);
    total += frames[i].frameSeconds;
  }
  // Sixty steps add up to one second, which shows that the rounding of single frames does not
  // build up.
  EXPECT_NEAR(total, 1.0, 0.002);
}

TEST(MainLoop, FrameSecondsStaysRightAcrossAWrapOfTheTimer) {
  // The clock starts 41 ms before it returns to 0. Even if the first step is short, the four whole
  // steps after it take about 67 ms, so the wrap falls inside the run. A difference taken in
  // unsigned 32-bit arithmetic stays right across it: 5 - 0xFFFFFFFB is 10.
  FreshGame(0xFFFFFFFFu - 40);
  const auto frames = RunFrames(6);
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_LT(frames[5].now, frames[0].now) << "the timer did not wrap during the run";
  // The first step only reaches the next 1/60 s boundary; the rest are whole steps.
  for (size_t i = 2; i < frames.size(); ++i) EXPECT_NEAR(frames[i].frameSeconds, 1.0 / 60, 0.0011);
}

TEST(MainLoop, BlinkIsOnForOneSecondThenOffFor200Milliseconds) {
  FreshGame(1000);
  // The automatic 1/60 s steps would add to the steps made below, and frames would no longer start
  // on whole hundreds.
  plat::test::SetAutoClock(false);
  std::map<uint32_t, std::function<void()>> actions;
  // Thirty frames of 100 ms put the start of the last one at 2900 ms, beyond the second dark
  // phase.
  for (uint32_t n = 1; n <= 30; ++n) actions[n] = [] { plat::test::AdvanceClock(100); };
  const auto frames = RunFrames(30, actions);
  ASSERT_EQ(frames.size(), 30u);
  // Frames start at 1000, 1100, ...; the flip happens at the end of the frame that reaches the deadline.
  for (const auto& f : frames) {
    const uint32_t t = f.now - 1000;
    // The dark frames are those at 1100 and 1200, then 2300 and 2400. The frame at 1000 reaches
    // the deadline but was still lit while it ran, and the one at 1200 was still dark. One whole
    // period is therefore 1200 ms.
    const bool expectOn = t <= 1000 || (t >= 1300 && t <= 2200) || t >= 2500;
    EXPECT_EQ(f.blink, expectOn ? 1 : 0) << "at " << t << " ms";
  }
}

TEST(MainLoop, MouseFlagsLastOneFrameAndMovementIsMeasuredPerFrame) {
  FreshGame();
  std::vector<std::array<int32_t, 4>> seen;  // dx, dy, leftPressed, leftDoubleClick
  testgame::Current().scene1 = [&] {
    seen.push_back({InputState.MouseDX, InputState.MouseDY, InputState.LeftPressed, InputState.LeftDoubleClick});
    // Input sent during one frame is seen by the next. The move and the press of call 1 show in
    // call 2 and are gone in call 3; the double click of call 3 shows in call 4 and is gone in
    // call 5.
    if (seen.size() == 1) {
      plat::test::MoveMouse(10, 20);
      plat::test::MouseDown(plat::test::Button::Left);
    }
    if (seen.size() == 3) plat::test::DoubleClick(plat::test::Button::Left);
  };
  plat::test::SetFrameLimit(5);
  testgame::RunProgram();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1], (std::array<int32_t, 4>{10, 20, 1, 0}));
  EXPECT_EQ(seen[2], (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(seen[3][3], 1);
  EXPECT_EQ(seen[4][3], 0);
  EXPECT_EQ(InputState.LeftClicked, 1) << "the shell never clears the clicked flag";
}

TEST(MainLoop, CursorIsHiddenOverTheClientAreaAndShownOutside) {
  FreshGame();
  std::vector<bool> visible;
  testgame::Current().scene1 = [&] {
    visible.push_back(plat::test::CursorVisible());
    if (visible.size() == 1) plat::test::MoveMouse(5, 5);
    // SetCursorPos takes screen coordinates, so this is ten pixels left of the client area.
    if (visible.size() == 3) win::SetCursorPos(AppState.WindowX - 10, AppState.WindowY);
  };
  plat::test::SetFrameLimit(5);
  testgame::RunProgram();
  ASSERT_EQ(visible.size(), 5u);
  EXPECT_FALSE(visible[1]);
  EXPECT_TRUE(visible[4]);
  // ShowCursor keeps a counter and the cursor is hidden below zero. One hide from 0 gives -1; a
  // hide in every frame would push it further down, and a single show could not bring the cursor
  // back.
  EXPECT_GE(plat::test::CursorShowCount(), -1) << "ShowCursor is called only on a change";
}

TEST(Startup, OpensA640By480ClientAreaCentredOnTheDesktop) {
  FreshGame();
  plat::test::WindowReport window;
  std::vector<int32_t> activations;
  testgame::Current().onActivate = [&](int32_t a) { activations.push_back(a); };
  // The report is taken inside frame 1 because the window is gone once the run has ended.
  RunFrames(1, {{1, [&] { window = plat::test::MainWindow(); }}});
  EXPECT_TRUE(window.exists);
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(window.topmost) << "window option bit 1 keeps the ordinary z-order";
  EXPECT_EQ(window.client.right - window.client.left, 640);
  EXPECT_EQ(window.client.bottom - window.client.top, 480);
  const int32_t outerW = window.outer.right - window.outer.left, outerH = window.outer.bottom - window.outer.top;
  // The outer window is 646 wide and 505 high. Centring goes by this outer width, not by the 640
  // of the client area.
  EXPECT_EQ(outerW, 1 + 640 + 2 + 3);
  EXPECT_EQ(outerH, 19 + 480 + 2 + 1 + 3);
  EXPECT_EQ(window.outer.left, (win::GetSystemMetrics(win::SM_CXSCREEN) - outerW) / 2);
  EXPECT_EQ(window.title, "Pilefall");
  EXPECT_EQ(AppState.WindowX, window.client.left);
  EXPECT_FALSE(plat::test::TextInputEnabled()) << "the input method is off";
  ASSERT_GE(activations.size(), 2u);
  EXPECT_EQ(activations[0], 0);
  EXPECT_EQ(activations[1], 1);
}

TEST(Startup, CommandLineIsKeptAndCutToItsField) {
  FreshGame();
  plat::test::SetFrameLimit(1);
  testgame::RunProgram(std::string(400, 'x'));
  EXPECT_EQ(std::string(omSystem::CommandLine()), std::string(263, 'x'));

  // A double-byte character across the field's end is left out whole, not split.
  FreshGame();
  plat::test::SetFrameLimit(1);
  // After 262 single bytes the field has room for one more, and 表 needs two. Cutting at 263 would
  // leave a lone lead byte at the end.
  testgame::RunProgram(std::string(262, 'x') + "表示");
  EXPECT_EQ(std::string(omSystem::CommandLine()), std::string(262, 'x'));
}

TEST(MainLoop, ScriptedInputArrivesBeforeItsFrameAndTheFrameLimitIsExact) {
  FreshGame();
  std::string error;
  // Each script line starts with the number of the frame that is the first to see its event. The
  // key is therefore held in frames 3 and 4 only, since its release arrives before frame 5.
  ASSERT_TRUE(plat::test::UseScript("3 key down LEFT\n3 mouse move 40 50\n5 key up LEFT\n6 mouse down left\n", &error))
      << error;
  struct Seen {
    uint32_t frame, heldKey;
    int32_t mouseX, leftDown;
  };
  std::vector<Seen> seen;
  testgame::Current().scene1 = [&] {
    seen.push_back({plat::CurrentFrame(), InputState.HeldKey, InputState.MouseX, InputState.LeftDown});
  };
  plat::test::SetFrameLimit(7);
  EXPECT_EQ(testgame::RunProgram(), 0);
  ASSERT_EQ(seen.size(), 7u) << "frames 1 to 7 run, then the window is closed";
  for (uint32_t i = 0; i < seen.size(); ++i) {
    const uint32_t n = i + 1;
    EXPECT_EQ(seen[i].frame, n);
    EXPECT_EQ(seen[i].heldKey, n >= 3 && n < 5 ? win::VK_LEFT : 0u) << "frame " << n;
    EXPECT_EQ(seen[i].mouseX, n >= 3 ? 40 : 0) << "frame " << n;
    EXPECT_EQ(seen[i].leftDown, n >= 6 ? 1 : 0) << "frame " << n;
  }
}

// FrameSuspended stops the frame function and the covering transition's
// present step alike; the loop itself goes on (the frame limit is reached).
TEST(MainLoop, FrameSuspendedStopsTheFrameFunctionAndTransitions) {
  FreshGame();
  testgame::Current().startPlay = [] {
    // The hook opens the screen itself because this test counts presents.
    ASSERT_EQ(omDraw::Screen(640, 480, 1), 1);
    omDraw::SetWaitVerticalBlank(0);
    FrameState.CurrentScene = 1;
  };
  uint32_t presents = 0, presentsAtTwo = 0;
  int32_t step = -1;
  int32_t code = -1;
  const auto frames = RunFrames(8,
                                {{2,
                                  [&] {
                                    // Read while frame 2 is still running, before its own present,
                                    // so exactly one more may follow.
                                    presentsAtTwo = plat::test::LastPresentedFrame().presents;
                                    FrameState.FrameSuspended = 1;
                                    // The transition is set up at step 0, so a loop that still
                                    // served it would be noticed by a changed Step.
                                    TransitionState.Direction = 1;
                                    TransitionState.Kind = 1;
                                    TransitionState.Step = 0;
                                  }}},
                                &code);
  presents = plat::test::LastPresentedFrame().presents;
  step = TransitionState.Step;
  EXPECT_EQ(frames.size(), 2u) << "no frame function after the suspension";
  EXPECT_EQ(step, 0) << "no transition step either";
  EXPECT_EQ(presents, presentsAtTwo + 1) << "only frame 2's own present after the suspension";
  EXPECT_EQ(code, 0);
  // Both records are global and outlive the run, so they are put back for the tests that follow.
  FrameState.FrameSuspended = 0;
  TransitionState = TransitionStateRecord{};
}
