/*
 * Ends the program in different ways from inside a running frame and checks that each leads to the
 * same finished state and that no further frame runs. RunUntilEnd plays up to 50 frames and
 * returns how many ran and the exit code; the global state records are read after it, since they
 * keep their values when the program is over.
 */
#include <gtest/gtest.h>

#include "support/program.h"

using testgame::FreshGame;
using testgame::RunFrames;

namespace {

struct Outcome {
  size_t frames;
  int32_t exitCode;
};

// The limit of 50 also ends a run, so a smaller frame count is what proves that the program ended
// by itself. The exit code starts at -1 to show when none was delivered.
Outcome RunUntilEnd(std::map<uint32_t, std::function<void()>> actions) {
  int32_t code = -1;
  const auto frames = RunFrames(50, std::move(actions), &code);
  return {frames.size(), code};
}

}  // namespace

TEST(Shutdown, EscapeEndsTheProgramAndNoFrameRunsAfter) {
  FreshGame();
  const Outcome out = RunUntilEnd({{3, [] { plat::test::PressKey(win::VK_ESCAPE); }}});
  EXPECT_EQ(out.frames, 3u);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(AppState.ShutdownState, 2);
  EXPECT_EQ(AppState.InstanceMutex, nullptr);
  EXPECT_FALSE(plat::test::MainWindow().exists);
}

TEST(Shutdown, ExitOnErrorEndsTheProgramFromInsideAFrame) {
  FreshGame();
  int32_t result = -1;
  // The call in frame 1 finds no error and must let the program go on; reaching frame 2 proves it.
  // Only the second call, after a report, ends the run.
  const Outcome out = RunUntilEnd({{1, [&] { result = omSystem::ExitOnError(); }},
                                   {2,
                                    [&] {
                                      ReportError("omSystem::SetWait", "ウェイトNoが範囲外です", 0);
                                      result = omSystem::ExitOnError();
                                    }}});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out.frames, 2u);
  EXPECT_EQ(AppState.ShutdownState, 2);
}

TEST(Shutdown, TheCloseButtonShutsDownThroughWmClose) {
  FreshGame();
  const Outcome out = RunUntilEnd({{4, [] { plat::test::ClickClose(); }}});
  EXPECT_EQ(out.frames, 4u);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(AppState.ShutdownDone, 1);
  EXPECT_EQ(AppState.ShutdownState, 2);
}

TEST(Shutdown, RunsOnceWhateverCallsIt) {
  FreshGame();
  const Outcome out = RunUntilEnd({{2, [] {
                                      // Repeated calls return 1 again, and the Escape that follows
                                      // finds the shutdown already under way.
                                      EXPECT_EQ(omSystem::Shutdown(), 1);
                                      EXPECT_EQ(omSystem::Shutdown(), 1);
                                      plat::test::PressKey(win::VK_ESCAPE);
                                    }}});
  EXPECT_EQ(out.frames, 2u);
  EXPECT_EQ(out.exitCode, 0);
}

TEST(Shutdown, EscapeDuringKeyCaptureIsCapturedNotObeyed) {
  FreshGame();
  uint32_t captured = 0;
  const Outcome out = RunUntilEnd({{1, [] {
                                      omSystem::BeginKeyCapture();
                                      plat::test::PressKey(win::VK_ESCAPE);
                                    }},
                                   {2, [&] { captured = InputState.CapturedKey; }}});
  EXPECT_EQ(captured, win::VK_ESCAPE);
  // All 50 frames run, so the captured Escape did not also close the program.
  EXPECT_EQ(out.frames, 50u);
}
