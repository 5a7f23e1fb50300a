/*
 * Checks the wait slots, the blocking wait and the frame clock against a virtual millisecond clock
 * that the tests set by hand, so that deadlines and 32-bit wraps are hit exactly. The fixture puts
 * the clock at 50000 and resets the shared state before a test runs; the tests then call omSystem
 * and read WaitTable, FrameState and InputState directly.
 */
#include <gtest/gtest.h>

#include "om/om.h"
#include "plat/test.h"
#include "win/mm.h"

namespace {

class Timers : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Reset(50000);
    omSystem::InitState();
    omSystem::ResetWaits();
  }
};

}  // namespace

TEST_F(Timers, ASlotExpiresAtItsDeadlineAndStaysExpired) {
  EXPECT_EQ(omSystem::SetWait(3, 0), 1);
  EXPECT_EQ(omSystem::CheckWait(3), 1);
  // Set at 50000, this wait reads 0 at 50099 and 1 at 50100: reaching the deadline counts as
  // expired.
  EXPECT_EQ(omSystem::SetWait(4, 100), 1);
  plat::test::AdvanceClock(99);
  EXPECT_EQ(omSystem::CheckWait(4), 0);
  plat::test::AdvanceClock(1);
  EXPECT_EQ(omSystem::CheckWait(4), 1);
  plat::test::AdvanceClock(100000);
  EXPECT_EQ(omSystem::CheckWait(4), 1);
}

TEST_F(Timers, AClearedSlotReadsExpiredOnlyAfterElevenDaysOfUptime) {
  EXPECT_EQ(omSystem::InitWait(5), 1);
  EXPECT_EQ(WaitTable[5], WaitCleared);
  EXPECT_EQ(omSystem::CheckWait(5), 0);
  // 999999999 ms is about 11.6 days, so a cleared slot is a far deadline and not a permanent off
  // state.
  plat::test::SetClock(999999999);
  EXPECT_EQ(omSystem::CheckWait(5), 1);
}

TEST_F(Timers, ADeadlinePastTheTimerWrapReadsExpiredAtOnce) {
  plat::test::SetClock(0xFFFFFF00u);
  // 0xFFFFFF00 + 0x200 wraps to 0x100, which is already below the clock.
  omSystem::SetWait(2, 0x200);
  EXPECT_EQ(omSystem::CheckWait(2), 1);
}

TEST_F(Timers, SlotNumbersOutsideTheGamesRangeAreReportedAndChangeNothing) {
  // Entries 0 and 11 border the accepted slots, so a stray write would show here.
  const uint32_t before[2] = {WaitTable[0], WaitTable[11]};
  for (int32_t slot : {0, 11, -1}) {
    plat::test::ClearMessageBoxes();
    EXPECT_EQ(omSystem::SetWait(slot, 100), 0) << slot;
    ASSERT_EQ(plat::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(plat::test::MessageBoxes()[0].text, "omSystem::SetWait : ウェイトNoが範囲外です");
    EXPECT_EQ(omSystem::InitWait(slot), 0) << slot;
    EXPECT_EQ(plat::test::MessageBoxes().back().text, "omSystem::InitWait : ウェイトNoが範囲外です");
  }
  EXPECT_EQ(WaitTable[0], before[0]);
  EXPECT_EQ(WaitTable[11], before[1]);
  EXPECT_EQ(omSystem::HasError(), 1);
}

TEST_F(Timers, CheckWaitReadsNothingOutsideTheTable) {
  for (int32_t slot : {-100000, -1, 0, 12, 1 << 30}) EXPECT_EQ(omSystem::CheckWait(slot), 0) << slot;
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
}

TEST_F(Timers, BusyWaitEndsOnTheVirtualClockAndDoesNotCountAsFrameTime) {
  const uint32_t start = win::timeGetTime();
  // Backdating the tick shows that BusyWait moves it; otherwise the next frame would include the
  // pause.
  FrameState.LastTick = start - 500;
  omSystem::BusyWait(30);
  EXPECT_GT(win::timeGetTime() - start, 30u);
  EXPECT_EQ(FrameState.FrameSeconds, 0.0f);
  EXPECT_GE(FrameState.LastTick, start + 30);
}

TEST_F(Timers, BusyWaitEndsEvenWhenItsDeadlineWouldBeTheLastTick) {
  plat::test::SetClock(0xFFFFFFF0u);
  omSystem::BusyWait(0x0F);  // deadline 0xFFFFFFFF: nothing is ever greater
  SUCCEED();
}

TEST_F(Timers, UpdateFrameClockMeasuresAcrossAWrap) {
  plat::test::SetClock(0xFFFFFFF0u);
  omSystem::ResetFrameClock();
  // The clock wraps to 0x20; unsigned subtraction still gives 0x30, or 48 ms.
  plat::test::AdvanceClock(0x30);
  omSystem::UpdateFrameClock();
  EXPECT_NEAR(FrameState.FrameSeconds, 0.048, 1e-6);
}

TEST_F(Timers, ResetWaitsClearsEverySlotAndEndsKeyCapture) {
  omSystem::SetWait(1, 5);
  InputState.KeyCapture = 1;
  InputState.HeldKey = 'A';
  InputState.SysKeyMode = 2;
  EXPECT_EQ(omSystem::ResetWaits(), 1);
  for (int32_t slot = 1; slot <= WaitSlots; ++slot) EXPECT_EQ(WaitTable[slot], WaitCleared);
  EXPECT_EQ(InputState.KeyCapture, 0);
  EXPECT_EQ(InputState.HeldKey, 0u);
  EXPECT_EQ(InputState.SysKeyMode, 0);
}
