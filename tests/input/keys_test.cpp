#include <gtest/gtest.h>

#include "om/om.h"
#include "plat/test.h"

namespace {

class Keys : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Reset(1000);
    omSystem::InitState();
    TriggerState = TriggerStateRecord{};
    TransitionState = TransitionStateRecord{};
    OverlayState = OverlayStateRecord{};
  }
  // The window procedure's view of a key press or release, as a dispatched message gives it.
  static void Down(uint32_t vk) {
    plat::test::PressKey(vk);
    omSystem::WindowProc(nullptr, win::WM_KEYDOWN, vk, 0);
  }
  static void Up(uint32_t vk) {
    plat::test::ReleaseKey(vk);
    omSystem::WindowProc(nullptr, win::WM_KEYUP, vk, 0);
  }
  static void Button(int32_t which, bool down) {
    const bool left = which == 1;
    if (down) plat::test::MouseDown(left ? plat::test::Button::Left : plat::test::Button::Right);
    else plat::test::MouseUp(left ? plat::test::Button::Left : plat::test::Button::Right);
    const win::UINT msg = left ? (down ? win::WM_LBUTTONDOWN : win::WM_LBUTTONUP) : (down ? win::WM_RBUTTONDOWN : win::WM_RBUTTONUP);
    omSystem::WindowProc(nullptr, msg, 0, 0);
  }
};

}  // namespace

TEST_F(Keys, EdgesFollowThePlatformKeyStatePollByPoll) {
  // Each step: is the key down at this poll, and the state the poll must give.
  struct Step {
    bool down;
    KeyState expected;
  };
  const Step steps[] = {{false, 0}, {true, 1}, {true, 3}, {true, 3}, {false, 2}, {false, 0},
                        {true, 1},  {false, 2}, {true, 3}, {false, 2}};  // down right after a release reads 3
  KeyState state = 0;
  int n = 0;
  for (const Step s : steps) {
    if (s.down) plat::test::PressKey(win::VK_LEFT);
    else plat::test::ReleaseKey(win::VK_LEFT);
    omSystem::UpdateKeyState(win::VK_LEFT, &state);
    EXPECT_EQ(state, s.expected) << "poll " << n++;
  }
}

// A tap shorter than a frame is one press: pressed at the next poll, released at
// the one after; three taps are three presses.
TEST_F(Keys, ATapBetweenPollsReadsPressedThenReleased) {
  KeyState state = 0;
  for (int tap = 0; tap < 3; ++tap) {
    plat::test::PressKey('X');
    plat::test::ReleaseKey('X');
    omSystem::UpdateKeyState('X', &state);
    EXPECT_EQ(state, 1) << "tap " << tap;
    omSystem::UpdateKeyState('X', &state);
    EXPECT_EQ(state, 2) << "tap " << tap;
    omSystem::UpdateKeyState('X', &state);
    EXPECT_EQ(state, 0) << "a tap is seen once";
  }
  // A key held across polls is pressed once, not again at the poll after its press.
  plat::test::PressKey('X');
  omSystem::UpdateKeyState('X', &state);
  EXPECT_EQ(state, 1);
  omSystem::UpdateKeyState('X', &state);
  EXPECT_EQ(state, 3);
  plat::test::ReleaseKey('X');
  omSystem::UpdateKeyState('X', &state);
  EXPECT_EQ(state, 2);
  omSystem::UpdateKeyState('X', &state);
  EXPECT_EQ(state, 0) << "the press of a held key is not remembered after its release";
  // Released at the last poll and tapped again before the next: held, as a key down again right after a release.
  plat::test::PressKey('X');
  omSystem::UpdateKeyState('X', &state);
  plat::test::ReleaseKey('X');
  omSystem::UpdateKeyState('X', &state);
  ASSERT_EQ(state, 2);
  plat::test::PressKey('X');
  plat::test::ReleaseKey('X');
  omSystem::UpdateKeyState('X', &state);
  EXPECT_EQ(state, 3);
  omSystem::UpdateKeyState('X', &state);
  EXPECT_EQ(state, 2);
}

// A tap nobody polled in its own frame or the next is old news: a scene that
// starts polling a key later does not read a press from long ago.
TEST_F(Keys, AnOldTapIsNotAPressOfALaterFrame) {
  auto nextFrame = [] {
    win::MSG msg;
    while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&msg);
  };
  KeyState state = 0;
  plat::test::PressKey('X');
  plat::test::ReleaseKey('X');
  nextFrame();
  omSystem::UpdateKeyState('X', &state);
  EXPECT_EQ(state, 1) << "polled in the frame the tap arrived before";
  plat::test::PressKey('Y');
  plat::test::ReleaseKey('Y');
  nextFrame();
  nextFrame();
  nextFrame();
  KeyState late = 0;
  omSystem::UpdateKeyState('Y', &late);
  EXPECT_EQ(late, 0);
}

TEST_F(Keys, EveryPollReadsZeroDuringTransitionsOverlayAndCapture) {
  plat::test::PressKey(win::VK_SPACE);
  for (int which = 0; which < 3; ++which) {
    KeyState state = 3;
    TransitionState.Step = which == 0 ? 4 : 0;
    OverlayState.Visible = which == 1;
    InputState.KeyCapture = which == 2;
    omSystem::UpdateKeyState(win::VK_SPACE, &state);
    EXPECT_EQ(state, 0) << which;
  }
  TransitionState.Step = 0;
  OverlayState.Visible = 0;
  InputState.KeyCapture = 0;
  KeyState state = 0;
  omSystem::UpdateKeyState(win::VK_SPACE, &state);
  EXPECT_EQ(state, 1) << "a key still held after a transition reads pressed again";
}

TEST_F(Keys, TriggerFiresOnceAfterPressAndRelease) {
  EXPECT_EQ(omSystem::CheckTrigger(win::VK_RETURN, 1u, 0u), 0u);
  Down(win::VK_RETURN);
  EXPECT_EQ(omSystem::CheckTrigger(win::VK_RETURN, 1u, 0u), 0u) << "still held";
  Up(win::VK_RETURN);
  EXPECT_EQ(omSystem::CheckTrigger(win::VK_RETURN, 1u, 0u), win::VK_RETURN);
  EXPECT_EQ(omSystem::CheckTrigger(win::VK_RETURN, 1u, 0u), 0u) << "fires once";
  Button(1, true);
  Button(1, false);
  EXPECT_EQ(omSystem::CheckTrigger(win::VK_RETURN, 1u, 0u), 1u);
}

TEST_F(Keys, TriggerDoesNotArmWhileAButtonIsHeld) {
  Button(1, true);
  Down('A');
  Up('A');
  EXPECT_EQ(omSystem::CheckTrigger(static_cast<uint32_t>('A'), 0u), 0u);
  Button(1, false);
  EXPECT_EQ(omSystem::CheckTrigger(static_cast<uint32_t>('A'), 0u), static_cast<uint32_t>('A'))
      << "the earlier press is still matched through LastKey once everything is released";
}

TEST_F(Keys, UnlistedKeysDoNotFireAndAnotherKeyCancelsAMatch) {
  Down('B');
  Up('B');
  EXPECT_EQ(omSystem::CheckTrigger(static_cast<uint32_t>('A'), 0u), 0u);
  Down('A');
  EXPECT_EQ(omSystem::CheckTrigger(static_cast<uint32_t>('A'), 0u), 0u);
  Down('C');  // LastKey moves on while A is matched
  EXPECT_EQ(omSystem::CheckTrigger(static_cast<uint32_t>('A'), 0u), 0u);
  Up('C');
  Up('A');
  EXPECT_EQ(omSystem::CheckTrigger(static_cast<uint32_t>('A'), 0u), 0u);
}

TEST_F(Keys, CaptureAndCountedKey) {
  omSystem::BeginKeyCapture();
  Down(win::VK_F5);
  EXPECT_EQ(InputState.CapturedKey, win::VK_F5);
  EXPECT_EQ(InputState.LastKey, 0u);
  Up(win::VK_F5);
  omSystem::EndKeyCapture();
  EXPECT_EQ(InputState.KeyCapture, 0);

  omSystem::SetCountedKey(win::VK_UP);
  for (int i = 0; i < 3; ++i) {
    Down(win::VK_UP);
    Up(win::VK_UP);
  }
  Down(win::VK_DOWN);
  Up(win::VK_DOWN);
  EXPECT_EQ(omSystem::GetKeyCount(), 3u);
  omSystem::SetCountedKey(win::VK_UP);
  EXPECT_EQ(omSystem::GetKeyCount(), 0u);
}
