/*
 * Checks that the timer reads exactly the value the clock was reset to.
 */
#include <gtest/gtest.h>

#include "plat/test.h"
#include "win/mm.h"

TEST(PlatformClock, VirtualClockIsSetByTests) {
  plat::test::Reset(1234);
  EXPECT_EQ(win::timeGetTime(), 1234u);
}
