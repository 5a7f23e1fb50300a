/*
 * These tests drive the joystick queries of omSystem against a simulated stick that plat::test
 * attaches, moves and detaches. Most of them attach first and then initialise the joystick, which
 * reads its centre. They then alternate between setting axes or buttons and polling, so the order
 * of calls is part of what is tested. Edges depend on the state the previous poll left, while
 * ramps and analog axes grow by FrameState.FrameSeconds per call. Several tests also read or write
 * JoystickState directly.
 */
#include <gtest/gtest.h>

#include "om/om.h"
#include "plat/test.h"
#include "win/mm.h"

namespace {

class Joystick : public testing::Test {
 protected:
  // The transition record is cleared as well, since a nonzero Step makes edge queries return 0.
  void SetUp() override {
    plat::test::Reset(1000);
    omSystem::InitState();
    TransitionState = TransitionStateRecord{};
  }
  // A test that detaches the stick itself must set id back to -1, or it would be detached a second
  // time here.
  void TearDown() override {
    if (id >= 0) plat::test::DetachJoystick(id);
  }
  void Attach() {
    id = plat::test::AttachJoystick();
    ASSERT_EQ(id, 0) << "no other joystick may be attached while testing";
    // This must follow the attach, because the centre is read during initialisation.
    omSystem::InitJoystick();
  }
  // Runs `seconds` of frames of 1/10 s each, calling `query` once per frame.
  template <typename F>
  static void Frames(float seconds, F query) {
    FrameState.FrameSeconds = 0.1f;
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one; 1.5 seconds gives 15 calls.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) query();
  }
  int32_t id = -1;
};

}  // namespace

TEST_F(Joystick, WithoutAJoystickEveryQueryIsNeutral) {
  omSystem::InitJoystick();
  // The 7s make sure that the zeros below were written by the queries.
  int32_t x = 7, y = 7, b[4] = {7, 7, 7, 7};
  omSystem::GetJoystickCentre(0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(omSystem::JoyDirection9(0), 5);
  EXPECT_EQ(omSystem::JoyButton(0, 1), 0);
  EXPECT_EQ(omSystem::JoyButtonEdge(1, 2), 0);
  omSystem::JoyButtons(0, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 0);
  omSystem::JoyAnalog(0, &x, &y);
  EXPECT_EQ(x + y, 0);
  EXPECT_EQ(omSystem::JoyDirection9(7), 5) << "numbers other than 0 and 1 are not joysticks";
}

TEST_F(Joystick, CentreIsReadAtStartAndDirectionsUseItsBands) {
  Attach();
  int32_t cx = 0, cy = 0;
  omSystem::GetJoystickCentre(0, &cx, &cy);
  EXPECT_NEAR(cx, 32767, 1);
  EXPECT_NEAR(cy, 32767, 1);
  struct Case {
    int16_t x, y;
    int32_t keypad;
  };
  // Results follow the numeric keypad, with negative y upwards. With a centre of 32767 the neutral
  // band lies between positions 16383 and 49150.
  const Case cases[] = {{0, 0, 5},      {32767, 0, 6},  {-32768, 0, 4},     {0, -32768, 8},     {0, 32767, 2},
                        {-32768, -32768, 7}, {32767, -32768, 9}, {-32768, 32767, 1}, {32767, 32767, 3},
                        {10000, -10000, 5}};  // inside the dead band
  for (const Case c : cases) {
    plat::test::SetJoystickAxes(id, c.x, c.y);
    EXPECT_EQ(omSystem::JoyDirection9(0), c.keypad) << c.x << "," << c.y;
  }
}

TEST_F(Joystick, ACentreOfZeroMakesEveryPositionADirection) {
  Attach();
  // Both band edges fall on 0, so no position is neutral: x at rest is past the edge and reads 1.
  // Position 0 meets both edges, and the lower one wins.
  JoystickState[0].CentreX = JoystickState[0].CentreY = 0;
  plat::test::SetJoystickAxes(id, 0, -32768);
  int32_t dx = 9, dy = 9;
  omSystem::JoyDirection(0, &dx, &dy);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, -1) << "position 0 is at or below half of a zero centre";
}

TEST_F(Joystick, ButtonEdgesAndRamps) {
  Attach();
  omSystem::SetJoystickSpeeds(0, 0.0f, 50.0f);
  plat::test::SetJoystickButton(id, 1, true);  // button 2
  EXPECT_EQ(omSystem::JoyButton(0, 2), 1);
  // Every edge poll advances the stored state: 1 for a new press, 3 while held, 2 for the release,
  // then 0.
  EXPECT_EQ(omSystem::JoyButtonEdge(0, 2), 1);
  EXPECT_EQ(omSystem::JoyButtonEdge(0, 2), 3);
  TransitionState.Step = 3;
  EXPECT_EQ(omSystem::JoyButtonEdge(0, 2), 0);
  TransitionState.Step = 0;
  EXPECT_EQ(omSystem::JoyButtonEdge(0, 2), 1) << "still held after the transition reads pressed again";
  int32_t ramp = 0;
  // At 50 per second each frame adds 5, so ten frames give 50. Fifteen more would reach 125, but
  // the ramp stops at 100.
  Frames(1.0f, [&] { ramp = omSystem::JoyButtonRamp(0, 2); });
  EXPECT_EQ(ramp, 50);
  Frames(1.5f, [&] { ramp = omSystem::JoyButtonRamp(0, 2); });
  EXPECT_EQ(ramp, 100);
  plat::test::SetJoystickButton(id, 1, false);
  EXPECT_EQ(omSystem::JoyButtonRamp(0, 2), 0);
  EXPECT_EQ(omSystem::JoyButtonEdge(0, 2), 2);
  EXPECT_EQ(omSystem::JoyButtonEdge(0, 2), 0);
}

// All four ramps at once; an unreadable joystick gives four zeros and keeps
// the ramps where they were (a button read as up would drop them to 0).
TEST_F(Joystick, ButtonRampsOfAnUnreadableJoystickAreZeroAndKept) {
  Attach();
  omSystem::SetJoystickSpeeds(0, 0.0f, 50.0f);
  int32_t b[4] = {7, 7, 7, 7};
  const auto ramps = [&] { omSystem::JoyButtonRamps(0, &b[0], &b[1], &b[2], &b[3]); };
  plat::test::SetJoystickButton(id, 0, true);
  plat::test::SetJoystickButton(id, 2, true);
  Frames(0.3f, ramps);
  plat::test::SetJoystickButton(id, 1, true);
  Frames(0.2f, ramps);
  // Buttons 1 and 3 were held for five frames of 5 each, button 2 only for the last two.
  EXPECT_EQ(b[0], 25);
  EXPECT_EQ(b[1], 10);
  EXPECT_EQ(b[2], 25);
  EXPECT_EQ(b[3], 0);
  plat::test::DetachJoystick(id);
  id = -1;
  for (int32_t& v : b) v = 7;
  Frames(0.3f, ramps);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(b[i], 0) << "button " << i + 1;
  EXPECT_FLOAT_EQ(JoystickState[0].Ramp[0], 25.0f);
  EXPECT_FLOAT_EQ(JoystickState[0].Ramp[1], 10.0f);
  EXPECT_FLOAT_EQ(JoystickState[0].Ramp[2], 25.0f);
  EXPECT_FLOAT_EQ(JoystickState[0].Ramp[3], 0.0f);
}

TEST_F(Joystick, AnalogAxesGrowWhilePushedAndSpringBack) {
  Attach();
  omSystem::SetJoystickSpeeds(0, 200.0f, 0.0f);
  int32_t x = 0, y = 0;
  plat::test::SetJoystickAxes(id, 32767, 0);
  // Five frames at 20 each give 100. Centring the stick takes off 20 a frame, so two frames leave
  // 60.
  Frames(0.5f, [&] { omSystem::JoyAnalog(0, &x, &y); });
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
  plat::test::SetJoystickAxes(id, 0, 0);
  Frames(0.2f, [&] { omSystem::JoyAnalog(0, &x, &y); });
  EXPECT_EQ(x, 60);
  Frames(0.5f, [&] { omSystem::JoyAnalog(0, &x, &y); });
  EXPECT_EQ(x, 0) << "never below 0";
  EXPECT_EQ(JoystickState[0].AxisX, 0.0f);
}

TEST_F(Joystick, DirectionBandsEndExactlyAtHalfTheCentreAndHalfPastIt) {
  Attach();
  int32_t cx = 0, cy = 0;
  omSystem::GetJoystickCentre(0, &cx, &cy);
  ASSERT_GT(cx, 0);
  // The stick value the layer reports as `position` (its mapping rises with the value), found through winmm.
  const auto sdl = [&](int32_t position) {
    int32_t low = -32768, high = 32767;
    while (low < high) {
      // Rounding down towards low keeps mid below high, so the search ends. A plain (low + high) /
      // 2 rounds towards zero and would stall at -1 and 0.
      const int32_t mid = low + (high - low) / 2;
      plat::test::SetJoystickAxes(id, static_cast<int16_t>(mid), 0);
      win::JOYINFOEX info{};
      info.dwSize = sizeof info;
      info.dwFlags = 0x803;  // x, y and the dead zone, as the stick queries ask
      win::joyGetPosEx(0, &info);
      if (static_cast<int32_t>(info.dwXpos) < position) low = mid + 1;
      else high = mid;
    }
    return static_cast<int16_t>(low);
  };
  struct Case {
    int32_t position;
    int32_t keypad;  // x only: 4 left, 5 centred, 6 right
  };
  // With a centre of 32767 these are 16383, 16384, 49149 and 49150, the two positions on either
  // side of each band edge.
  const Case cases[] = {{cx / 2, 4}, {cx / 2 + 1, 5}, {cx / 2 + cx - 1, 5}, {cx / 2 + cx, 6}};
  // Equal centres let the stick value found for x serve for y too.
  ASSERT_EQ(cx, cy);
  for (const Case c : cases) {
    const int16_t v = sdl(c.position);
    plat::test::SetJoystickAxes(id, v, 0);
    EXPECT_EQ(omSystem::JoyDirection9(0), c.keypad) << "x position " << c.position << " with centre " << cx;
    plat::test::SetJoystickAxes(id, 0, v);
    EXPECT_EQ(omSystem::JoyDirection9(0), c.keypad == 4 ? 8 : c.keypad == 6 ? 2 : 5)
        << "y position " << c.position << " with centre " << cy;
  }
}
