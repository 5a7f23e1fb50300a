// The window procedure's rows, driven through the layer as the window system delivers them.
#include <gtest/gtest.h>

#include "support/program.h"

using testgame::FreshGame;
using testgame::RunFrames;
using plat::test::PressKey;
using plat::test::ReleaseKey;

TEST(WindowProc, SysKeyModeZeroSwallowsAltF4AndTheMenuKeys) {
  FreshGame();
  // Each pair names a frame and the action to run in it. The result holds one entry per frame that
  // ran, so a size below the limit means the window closed early.
  const auto frames = RunFrames(10, {{1, [] {
                                        PressKey(win::VK_MENU);
                                        PressKey(win::VK_F4);
                                        ReleaseKey(win::VK_F4);
                                        ReleaseKey(win::VK_MENU);
                                        PressKey(win::VK_F10);
                                        ReleaseKey(win::VK_F10);
                                      }}});
  EXPECT_EQ(frames.size(), 10u) << "Alt+F4 closed the window";
  EXPECT_EQ(plat::test::MainWindow().systemMenuCount, 0);
  EXPECT_EQ(InputState.LastKey, 0u) << "system keys reached the game";
}

TEST(WindowProc, SysKeyModeOneLetsAltF4CloseTheWindow) {
  FreshGame();
  const auto frames = RunFrames(10, {{1, [] { omSystem::SetSysKeyMode(1); }},
                                     {2, [] {
                                        PressKey(win::VK_MENU);
                                        PressKey(win::VK_F4);
                                      }}});
  // The mode is set in frame 1 and the keys are pressed in frame 2, so the close ends the run
  // after two of the ten frames.
  EXPECT_EQ(frames.size(), 2u) << "Alt+F4 reaches the system, which closes the window";
}

TEST(WindowProc, SysKeyModesOneAndTwoTreatTheAltKeyDifferently) {
  for (int32_t mode : {1, 2}) {
    FreshGame();
    uint32_t afterAlt = 0, afterF10 = 0;
    RunFrames(4, {{1,
                   [mode] {
                     // The mode has to be in place before the key goes down. What the window
                     // procedure made of the key is read one frame later, when the message has
                     // been handled.
                     omSystem::SetSysKeyMode(mode);
                     PressKey(win::VK_MENU);
                   }},
                  {2,
                   [&] {
                     afterAlt = InputState.LastKey;
                     ReleaseKey(win::VK_MENU);
                     PressKey(win::VK_F10);
                     ReleaseKey(win::VK_F10);
                   }},
                  {3, [&] { afterF10 = InputState.LastKey; }}});
    EXPECT_EQ(afterAlt, mode == 1 ? win::VK_MENU : 0u) << "mode " << mode;
    EXPECT_EQ(afterF10, win::VK_F10) << "mode " << mode;
    // In mode 1 both Alt and F10 open the system menu, which makes 2. In mode 2 the count is 1,
    // and Alt no longer shows up in LastKey either.
    EXPECT_EQ(plat::test::MainWindow().systemMenuCount, mode == 1 ? 2 : 1) << "mode " << mode;
  }
}

TEST(WindowProc, KeyUpClearsHeldKeyCountsTheCountedKeyAndFlipsShift) {
  FreshGame();
  uint32_t heldWhileDown = 0, heldAfterUp = 0;
  RunFrames(4, {{1,
                 [] {
                   omSystem::SetCountedKey('Z');
                   PressKey('Z');
                   PressKey('Z', true);  // auto-repeat: a key-down, not a release
                   PressKey('Z', true);
                 }},
                {2,
                 [&] {
                   heldWhileDown = InputState.HeldKey;
                   ReleaseKey('Z');
                   PressKey(win::VK_SHIFT);
                   ReleaseKey(win::VK_SHIFT);
                 }},
                {3, [&] { heldAfterUp = InputState.HeldKey; }}});
  EXPECT_EQ(heldWhileDown, static_cast<uint32_t>('Z'));
  EXPECT_EQ(heldAfterUp, 0u);
  // Three key-downs and one release of Z give a count of 1, so the counting happens on the release
  // and auto-repeat does not inflate it.
  EXPECT_EQ(omSystem::GetKeyCount(), 1u);
  EXPECT_EQ(InputState.ShiftToggle, 1);
}

TEST(WindowProc, DoubleClicksSetTheirFlagsAndRightDoubleClickTogglesConfinement) {
  FreshGame();
  int32_t leftDouble = 0, rightDouble = 0;
  // Both flags start as the opposite of what is expected, so an action that never ran fails the
  // test instead of passing by default.
  bool confinedAfterFirst = false, confinedAfterSecond = true;
  RunFrames(5, {{1,
                 [] {
                   AppState.CursorClipMode = 1;
                   plat::test::DoubleClick(plat::test::Button::Left);
                   plat::test::DoubleClick(plat::test::Button::Right);
                 }},
                {2,
                 [&] {
                   leftDouble = InputState.LeftDoubleClick;
                   rightDouble = InputState.RightDoubleClick;
                   confinedAfterFirst = plat::test::CursorConfined();
                   // The second right double-click comes a frame after the first, so the confined
                   // state in between can be read before it is toggled off again.
                   plat::test::DoubleClick(plat::test::Button::Right);
                 }},
                {3, [&] { confinedAfterSecond = plat::test::CursorConfined(); }}});
  EXPECT_EQ(leftDouble, 1);
  EXPECT_EQ(rightDouble, 1);
  EXPECT_TRUE(confinedAfterFirst);
  EXPECT_FALSE(confinedAfterSecond);
}

TEST(WindowProc, KeyCaptureTakesKeysAndTheLeftButtonAndDropsTheRest) {
  FreshGame();
  omSystem::InitState();
  InputState.KeyCapture = 1;
  using omSystem::WindowProc;
  // Messages go straight to the window procedure, with no frame loop between, so the state can be
  // read right after the calls. That is also why InitState is called by hand above.
  WindowProc(nullptr, win::WM_KEYDOWN, 'Q', 0);
  WindowProc(nullptr, win::WM_LBUTTONDOWN, 0, 0);
  WindowProc(nullptr, win::WM_RBUTTONDOWN, 0, 0);
  WindowProc(nullptr, win::WM_LBUTTONDBLCLK, 0, 0);
  WindowProc(nullptr, win::WM_HOTKEY, HotKeyPrintScreen, 0);
  // Q is still the captured key although a hot key message came after it: during capture a hot key
  // is dropped, not turned into a key.
  EXPECT_EQ(InputState.CapturedKey, static_cast<uint32_t>('Q'));
  EXPECT_EQ(InputState.CapturedLeftButton, 1);
  // The left press went to CapturedLeftButton instead of LeftDown. One sum covers three flags that
  // must all be zero.
  EXPECT_EQ(InputState.LeftDown + InputState.RightDown + InputState.LeftDoubleClick, 0);
  EXPECT_EQ(InputState.HeldKey, 0u);
  WindowProc(nullptr, win::WM_KEYUP, 'Q', 0);
  WindowProc(nullptr, win::WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(InputState.CapturedKey, 0u);
  EXPECT_EQ(InputState.CapturedLeftButton, 0);
}

TEST(WindowProc, HotKeysBecomeKeyDowns) {
  FreshGame();
  omSystem::InitState();
  omSystem::WindowProc(nullptr, win::WM_HOTKEY, HotKeyPrintScreen, 0);
  EXPECT_EQ(InputState.LastKey, 44u);
  omSystem::WindowProc(nullptr, win::WM_HOTKEY, HotKeyAlternate, 0);
  // 257 lies above the one-byte virtual key codes, so this hot key cannot be mistaken for a real
  // key.
  EXPECT_EQ(InputState.LastKey, 257u);
  omSystem::WindowProc(nullptr, win::WM_HOTKEY, 7, 0);
  // An unknown hot key id leaves LastKey as the previous message set it.
  EXPECT_EQ(InputState.LastKey, 257u);
}

TEST(WindowProc, MoveGivesNegativePositionsAndUpdatesThePresentRectangle) {
  FreshGame();
  win::RECT dest{};
  int32_t x = 0, y = 0;
  RunFrames(3, {{1,
                 [] {
                   ScreenState.ScreenWidth = 640;
                   ScreenState.ScreenHeight = 480;
                   // A move message packs both coordinates into 16-bit halves, so they must be
                   // sign-extended; without that, -100 would arrive as 65436.
                   plat::test::MoveWindowTo(-100, -30);
                 }},
                {2, [&] {
                   x = AppState.WindowX;
                   y = AppState.WindowY;
                   dest = ScreenState.PresentDestRect;
                 }}});
  EXPECT_EQ(x, -100);
  EXPECT_EQ(y, -30);
  // The rectangle is the window position plus the screen size: -100 + 640 = 540 and -30 + 480 =
  // 450.
  EXPECT_EQ(dest, (win::RECT{-100, -30, 540, 450}));
}

TEST(WindowProc, ScreenSaverIsRefusedWhileTheProgramRuns) {
  FreshGame();
  RunFrames(3, {{1, [] { plat::test::RequestScreenSaver(); }}});
  EXPECT_FALSE(plat::test::MainWindow().screenSaverAllowed);
}

TEST(WindowProc, DeactivationShowsTheCursorAndReactivationResetsTheClock) {
  FreshGame();
  std::vector<int32_t> activations;
  testgame::Current().onActivate = [&](int32_t a) { activations.push_back(a); };
  bool visibleWhileInactive = false;
  // Starting at -1 keeps "never recorded" apart from a real 0.
  int32_t activeWhileAway = -1;
  float secondsAfterReturn = -1;
  RunFrames(6, {{1,
                 [] {
                   plat::test::MoveMouse(100, 100);  // hides the cursor at the end of this frame
                   plat::test::SetFocus(false);
                 }},
                {2,
                 [&] {
                   visibleWhileInactive = plat::test::CursorVisible();
                   activeWhileAway = AppState.Active;
                   // The clock jumps while the window is away and before focus returns. If
                   // reactivation did not reset the frame clock, frame 3 would measure about 5
                   // seconds.
                   plat::test::AdvanceClock(5000);
                   plat::test::SetFocus(true);
                 }},
                {3, [&] { secondsAfterReturn = FrameState.FrameSeconds; }}});
  EXPECT_TRUE(visibleWhileInactive);
  EXPECT_EQ(activeWhileAway, 0) << "window option bit 2 keeps frames running while inactive";
  EXPECT_LT(secondsAfterReturn, 0.05f);
  EXPECT_EQ(activations.back(), 1);
}

TEST(WindowProc, AModelessDialogIsDestroyedOnTheNextMessageWhileActive) {
  FreshGame();
  win::HWND dialog = nullptr;
  bool aliveAfter = true;
  RunFrames(3, {{1,
                 [&] {
                   dialog = win::CreateDialogWindow(AppState.MainWindow, "dialog");
                   AppState.DialogWindow = dialog;
                   AppState.DialogMode = 1;
                   // The dialog is destroyed while a message is being handled, so the test needs
                   // one to arrive; any harmless mouse move will do.
                   plat::test::MoveMouse(1, 1);
                 }},
                {2, [&] {
                   aliveAfter = win::IsWindow(dialog) != 0;
                   AppState.DialogMode = 0;
                 }}});
  // IsWindow is also false for a null handle, so this check proves that there was a dialog to
  // destroy.
  EXPECT_NE(dialog, nullptr);
  EXPECT_FALSE(aliveAfter);
}

// While a modeless dialog is in use (DialogMode 1) the application's
// activation does nothing: no SetActive, no clock reset, no cursor clip, no OnActivate.
TEST(WindowProc, ActivationWhileADialogIsInUseDoesNothing) {
  FreshGame();
  std::vector<int32_t> activations;
  testgame::Current().onActivate = [&](int32_t a) { activations.push_back(a); };
  size_t before = 0;
  int32_t activeAfter = -1;
  float secondsAfter = -1;
  bool confinedAfter = true;
  RunFrames(5, {{1,
                 [&] {
                   AppState.CursorClipMode = 1;
                   // Focus is lost while DialogMode is still 0, so this deactivation takes its
                   // normal course and leaves Active at 0 for the later check.
                   plat::test::SetFocus(false);
                 }},
                {2,
                 [&] {
                   // Taken after the deactivation has been reported, so any growth of the list can
                   // come only from the activation that follows.
                   before = activations.size();
                   AppState.DialogMode = 1;
                   plat::test::AdvanceClock(5000);
                   plat::test::SetFocus(true);
                 }},
                {3, [&] {
                   activeAfter = AppState.Active;
                   secondsAfter = FrameState.FrameSeconds;
                   confinedAfter = plat::test::CursorConfined();
                   AppState.DialogMode = 0;
                   AppState.CursorClipMode = 0;
                 }}});
  EXPECT_EQ(activeAfter, 0);
  // The 5000 ms spent away are counted in full, the reverse of the normal reactivation, where the
  // frame time stays below 0.05 s.
  EXPECT_GT(secondsAfter, 4.9f) << "the frame clock was not reset";
  EXPECT_FALSE(confinedAfter);
  EXPECT_EQ(activations.size(), before);
}
