#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <vector>

#include "om/om.h"
#include "support/records.h"

namespace {

bool Same(const win::RECT& a, const win::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ClipWipe : public ::testing::Test {
 protected:
  void SetUp() override {
    testgame::ResetFrameworkRecords();
    omDraw::SetClipRect(0, 0, 640, 480);
  }
  // Steps until the wipe stops running; the number of steps, or -1 past a limit.
  static int32_t StepsToEnd(int32_t limit = 2000) {
    for (int32_t n = 1; n <= limit; ++n) {
      EXPECT_EQ(omDraw::StepWipe(), 1);
      if (WipeState <= 0) return n;
    }
    return -1;
  }
  static constexpr win::RECT Full{0, 0, 640, 480};
};

// 640 × 480, speed 640, band 100. At 1/60 s a step is trunc(10.67) + 1 = 11
// pixels; at 0.035 s trunc(22.4) + 1 = 23. Kinds 8 and 9 add their two phases.
struct KindCase {
  int32_t kind, opening60, closing60, opening35, closing35;
};
const KindCase Kinds[] = {
    {1, 44, 44, 21, 21}, {2, 44, 44, 21, 21}, {3, 59, 59, 28, 28}, {4, 59, 59, 28, 28}, {5, 22, 22, 11, 11},
    {6, 30, 30, 14, 14}, {7, 30, 30, 14, 14}, {8, 22 + 25, 25 + 22, 11 + 12, 12 + 11}, {9, 30 + 18, 18 + 30, 14 + 9, 9 + 14},
};

TEST_F(ClipWipe, EveryKindOpensAndClosesInItsStepCount) {
  for (const KindCase& k : Kinds)
    for (float frame : {1.0f / 60.0f, 0.035f}) {
      SCOPED_TRACE(testing::Message() << "kind " << k.kind << " frame " << frame);
      const bool sixty = frame < 0.02f;
      FrameState.FrameSeconds = frame;
      omDraw::SetClipRect(0, 0, 640, 480);
      WipeState = 0;
      ASSERT_EQ(omDraw::StartWipe(0, k.kind, 640.0f, 100), 1);
      EXPECT_EQ(WipeState, 1);
      EXPECT_FALSE(Same(ClipRect, Full)) << "an opening wipe starts collapsed";
      EXPECT_EQ(StepsToEnd(), sixty ? k.opening60 : k.opening35);
      EXPECT_EQ(WipeState, 0);
      EXPECT_EQ(WipeOpened, 1);
      EXPECT_EQ(WipeClosed, 0);
      EXPECT_TRUE(Same(ClipRect, Full));
      EXPECT_EQ(omDraw::StepWipe(), 0) << "no wipe runs after the last step";

      ASSERT_EQ(omDraw::StartWipe(1, k.kind, 640.0f, 100), 1);
      EXPECT_EQ(WipeState, 2);
      EXPECT_EQ(WipeOpened, 0) << "a start clears the flags";
      EXPECT_TRUE(Same(ClipRect, Full)) << "a closing wipe starts from the full rectangle";
      EXPECT_EQ(StepsToEnd(), sixty ? k.closing60 : k.closing35);
      EXPECT_EQ(WipeState, -1);
      EXPECT_EQ(WipeClosed, 1);
      EXPECT_EQ(WipeOpened, 0);
      EXPECT_TRUE(ClipRect.right <= ClipRect.left || ClipRect.bottom <= ClipRect.top) << "closed means empty";
      EXPECT_TRUE(Same(WipeRect, Full));
    }
}

// The wipe tables written out: the clip rectangle after every step, for every
// kind both ways, on rectangles off the origin and with steps of 5, 6 and 7
// pixels (5 and 6 make some moving edges land exactly on the saved edge: an
// opening wipe completes on that very step). `halfX`, `halfY`: the band's
// half, the band held to the rectangle's width and height.
struct WipeModel {
  win::RECT wr, c;
  int32_t kind, halfX, halfY;
  bool closing;
  int32_t midX() const { return (wr.right - wr.left) / 2 + wr.left; }
  int32_t midY() const { return (wr.bottom - wr.top) / 2 + wr.top; }
  bool Full() const { return Same(c, wr); }
  void OutY(int32_t d) {
    c.top -= d;
    c.bottom += d;
    if (c.top <= wr.top || c.bottom >= wr.bottom) c.top = wr.top, c.bottom = wr.bottom;
  }
  void OutX(int32_t d) {
    c.left -= d;
    c.right += d;
    if (c.left <= wr.left || c.right >= wr.right) c.left = wr.left, c.right = wr.right;
  }
  // One step; true when it completes the wipe.
  bool Step(int32_t d) {
    if (!closing) switch (kind) {
        case 1: c.top -= d; if (c.top <= wr.top) return c.top = wr.top, true; return false;
        case 2: c.bottom += d; if (c.bottom >= wr.bottom) return c.bottom = wr.bottom, true; return false;
        case 3: c.left -= d; if (c.left <= wr.left) return c.left = wr.left, true; return false;
        case 4: c.right += d; if (c.right >= wr.right) return c.right = wr.right, true; return false;
        case 5: OutY(d); return c.top == wr.top;
        case 6: OutX(d); return c.left == wr.left;
        case 7: OutX(d); OutY(d); return Full();
        case 8: if (c.top == wr.top && c.bottom == wr.bottom) OutX(d); else OutY(d); return Full();
        default: if (c.left == wr.left && c.right == wr.right) OutY(d); else OutX(d); return Full();
      }
    switch (kind) {
      case 1: c.top += d; return c.top >= wr.bottom;
      case 2: c.bottom -= d; return c.bottom <= wr.top;
      case 3: c.left += d; return c.left >= wr.right;
      case 4: c.right -= d; return c.right <= wr.left;
      case 5: c.top += d, c.bottom -= d; return c.bottom <= c.top;
      case 6: c.left += d, c.right -= d; return c.right <= c.left;
      case 7:
        c.left += d, c.right -= d, c.top += d, c.bottom -= d;
        if (c.right <= c.left) c.left = c.right = midX();
        if (c.bottom <= c.top) c.top = c.bottom = midY();
        return c.left == c.right && c.top == c.bottom;
      case 8:
        if (c.left == midX() - halfX || c.right == midX() + halfX) {
          c.top += d, c.bottom -= d;
          return c.bottom <= c.top;
        }
        c.left += d, c.right -= d;
        if (c.left >= midX() - halfX || c.right <= midX() + halfX) c.left = midX() - halfX, c.right = midX() + halfX;
        return false;
      default:
        if (c.top == midY() - halfY || c.bottom == midY() + halfY) {
          c.left += d, c.right -= d;
          return c.right <= c.left;
        }
        c.top += d, c.bottom -= d;
        if (c.top >= midY() - halfY || c.bottom <= midY() + halfY) c.top = midY() - halfY, c.bottom = midY() + halfY;
        return false;
    }
  }
};

TEST_F(ClipWipe, EveryStepMovesTheEdgesAsTheTablesSay) {
  // 600 × 460 with its middle at (313, 237), and 601 × 461 with the same
  // middle, one pixel nearer the top and left edges than the others: there an
  // edge pair's one side lands exactly while the other has a pixel to go.
  // Band 61 (half 30), and a band wider than both rectangles, held to their
  // sides (half 300 and 230): the odd one's left edge is then already the
  // band's, its right edge one pixel beyond it.
  const win::RECT rects[] = {{13, 7, 613, 467}, {13, 7, 614, 468}};
  FrameState.FrameSeconds = 0.25f;
  for (const win::RECT& saved : rects)
  for (int32_t band : {61, 1000})
  for (float speed : {16.0f, 20.0f, 24.0f})  // d = 5, 6, 7
    for (int32_t kind = 1; kind <= 9; ++kind)
      for (bool closing : {false, true}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << (closing ? " closing" : " opening") << " speed " << speed
                                        << " band " << band << " width " << saved.right - saved.left);
        const int32_t d = static_cast<int32_t>(0.25f * speed) + 1;
        WipeState = 0;
        omDraw::SetClipRect(saved.left, saved.top, saved.right, saved.bottom);
        ASSERT_EQ(omDraw::StartWipe(closing ? 1 : 0, kind, speed, band), 1);
        const int32_t halfX = std::min<int32_t>(band, saved.right - saved.left) / 2;
        const int32_t halfY = std::min<int32_t>(band, saved.bottom - saved.top) / 2;
        WipeModel m{saved, ClipRect, kind, halfX, halfY, closing};
        bool done = false;
        int32_t steps = 0;
        while (!done && steps < 1000) {
          done = m.Step(d);
          ++steps;
          ASSERT_EQ(omDraw::StepWipe(), 1);
          ASSERT_TRUE(Same(ClipRect, m.c)) << "step " << steps << ": " << ClipRect.left << "," << ClipRect.top << ","
                                           << ClipRect.right << "," << ClipRect.bottom << " for " << m.c.left << ","
                                           << m.c.top << "," << m.c.right << "," << m.c.bottom;
          ASSERT_EQ(WipeState, done ? (closing ? -1 : 0) : (closing ? 2 : 1)) << "step " << steps;
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(closing ? WipeClosed : WipeOpened, 1);
      }
}

// An edge that lands exactly on the saved edge completes the wipe on that very
// step, not one later (where a wipe that needs to pass the edge would end):
// the step counts written out. The 601 × 461 rectangle's middle (313, 237) is
// 230 rows from its top and 231 from its bottom, 300 columns from its left and
// 301 from its right, so in kinds 5 and 6 only one edge of the pair lands.
TEST_F(ClipWipe, AnEdgeLandingExactlyOnTheSavedEdgeCompletesOnThatStep) {
  struct Case {
    int32_t closing, kind;
    win::RECT saved;
    float speed;  // × 0.25 s, + 1: d
    int32_t steps;
  };
  const win::RECT even{13, 7, 613, 467}, odd{13, 7, 614, 468};
  const Case cases[] = {
      {0, 1, even, 16.0f, 92},   // 460 rows by 5
      {0, 1, even, 24.0f, 66},   // 460 by 7: 462 passes it
      {0, 2, even, 20.0f, 77},   // 460 by 6: 462
      {0, 3, even, 20.0f, 100},  // 600 columns by 6
      {0, 4, even, 16.0f, 120},  // 600 by 5
      {0, 5, odd, 16.0f, 46},    // top: 230 by 5; the bottom still 1 short
      {0, 6, odd, 20.0f, 50},    // left: 300 by 6; the right still 1 short
      {0, 6, odd, 24.0f, 43},    // 301 by 7: the right lands, the left passes
      {1, 1, even, 16.0f, 92},   // top reaches the bottom edge
      {1, 4, odd, 20.0f, 101},   // 601 by 6: 606
      {1, 5, even, 16.0f, 46},   // 460 by 2 × 5: bottom meets top
  };
  FrameState.FrameSeconds = 0.25f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.closing ? "closing" : "opening") << " kind " << c.kind << " speed " << c.speed);
    WipeState = 0;
    omDraw::SetClipRect(c.saved.left, c.saved.top, c.saved.right, c.saved.bottom);
    ASSERT_EQ(omDraw::StartWipe(c.closing, c.kind, c.speed, 0), 1);
    EXPECT_EQ(StepsToEnd(), c.steps);
    EXPECT_EQ(c.closing ? WipeClosed : WipeOpened, 1);
    if (!c.closing) {
      EXPECT_TRUE(Same(ClipRect, c.saved));
    }
  }
}

TEST_F(ClipWipe, OpeningStartsCollapseAsEachKindSays) {
  FrameState.FrameSeconds = 0.0f;
  struct Start {
    int32_t kind, band;
    win::RECT rect;
  };
  // Clip (10, 20, 331, 221): middle (170, 120).
  const Start starts[] = {
      {1, 0, {10, 221, 331, 221}},  {2, 0, {10, 20, 331, 20}},     {3, 0, {331, 20, 331, 221}},
      {4, 0, {10, 20, 10, 221}},    {5, 0, {10, 120, 331, 120}},   {6, 0, {170, 20, 170, 221}},
      {7, 0, {170, 120, 170, 120}}, {8, 51, {145, 120, 195, 120}}, {9, 51, {170, 95, 170, 145}},
      {8, 0, {170, 120, 170, 120}},
  };
  for (const Start& s : starts) {
    WipeState = 0;
    omDraw::SetClipRect(10, 20, 331, 221);
    ASSERT_EQ(omDraw::StartWipe(0, s.kind, 0.0f, s.band), 1);
    EXPECT_TRUE(Same(ClipRect, s.rect)) << "kind " << s.kind << ": " << ClipRect.left << "," << ClipRect.top << ","
                                        << ClipRect.right << "," << ClipRect.bottom;
  }
  // Band 0 of kind 8: it grows downward and upward with zero width first, one pixel a step at speed 0.
  ASSERT_EQ(omDraw::StepWipe(), 1);
  EXPECT_TRUE(Same(ClipRect, {170, 119, 170, 121}));
}

TEST_F(ClipWipe, StartWhileRunningIsRefusedAndClosedWipesComeBackFirst) {
  FrameState.FrameSeconds = 0.01f;
  ASSERT_EQ(omDraw::StartWipe(0, 4, 100.0f, 0), 1);
  const win::RECT running = ClipRect;
  EXPECT_EQ(omDraw::StartWipe(1, 2, 50.0f, 7), 0);
  EXPECT_EQ(WipeKind, 4);
  EXPECT_EQ(WipeClosing, 0);
  EXPECT_EQ(WipeSpeed, 100.0f);
  EXPECT_TRUE(Same(ClipRect, running));

  // Close at once, then open from the bottom upward out of the rectangle that was in force.
  WipeState = 0;
  omDraw::SetClipRect(5, 6, 300, 200);
  omDraw::CloseWipe();
  EXPECT_EQ(WipeState, -1);
  EXPECT_TRUE(Same(ClipRect, {5, 6, 5, 6}));
  EXPECT_TRUE(Same(WipeRect, {5, 6, 300, 200}));
  ASSERT_EQ(omDraw::StartWipe(0, 1, 0.0f, 0), 1);
  EXPECT_TRUE(Same(WipeRect, {5, 6, 300, 200}));
  EXPECT_TRUE(Same(ClipRect, {5, 200, 300, 200}));
  omDraw::StepWipe();
  EXPECT_TRUE(Same(ClipRect, {5, 199, 300, 200})) << "speed 0 still moves one pixel";

  // A closed kind-1 wipe leaves the clip empty; the next opening start restores it before collapsing.
  WipeState = 0;
  omDraw::SetClipRect(0, 0, 640, 480);
  ASSERT_EQ(omDraw::StartWipe(1, 1, 1e6f, 0), 1);
  EXPECT_EQ(StepsToEnd(), 1);
  EXPECT_GE(ClipRect.top, 480);
  ASSERT_EQ(omDraw::StartWipe(0, 6, 0.0f, 0), 1);
  EXPECT_TRUE(Same(WipeRect, Full));
  EXPECT_TRUE(Same(ClipRect, {320, 0, 320, 480}));
}

TEST_F(ClipWipe, KindZeroIsRandAModNinePlusOne) {
  std::srand(12345);
  std::vector<int32_t> want;
  for (int32_t i = 0; i < 200; ++i) want.push_back(std::rand() % 9 + 1);
  std::srand(12345);
  std::vector<int32_t> got;
  for (int32_t i = 0; i < 200; ++i) {
    WipeState = 0;
    omDraw::SetClipRect(0, 0, 640, 480);
    ASSERT_EQ(omDraw::StartWipe(1, 0, 10.0f, 0), 1);
    got.push_back(WipeKind);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::set<int32_t>(got.begin(), got.end()).size(), 9u);
}

TEST_F(ClipWipe, SpeedsAndBandsThatCannotWorkAreLimited) {
  FrameState.FrameSeconds = 1.0f / 60.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Negative, NaN and infinite speeds count as 0: one pixel a step, and the wipe ends.
  for (float speed : {-640.0f, nan, inf, -inf}) {
    WipeState = 0;
    omDraw::SetClipRect(0, 0, 640, 480);
    ASSERT_EQ(omDraw::StartWipe(0, 5, speed, 0), 1);
    EXPECT_EQ(WipeSpeed, 0.0f);
    EXPECT_EQ(StepsToEnd(), 240) << speed;
  }
  // A huge finite speed ends in one step.
  WipeState = 0;
  ASSERT_EQ(omDraw::StartWipe(1, 7, 3e38f, 0), 1);
  EXPECT_EQ(StepsToEnd(), 1);

  // A band wider than the rectangle is the rectangle: the clip never leaves the saved one.
  for (int32_t kind : {8, 9})
    for (int32_t closing : {0, 1})
      for (int32_t band : {100000, -50}) {
        WipeState = 0;
        omDraw::SetClipRect(0, 0, 640, 480);
        ASSERT_EQ(omDraw::StartWipe(closing, kind, 640.0f, band), 1);
        int32_t steps = 0;
        while (WipeState > 0 && steps < 2000) {
          omDraw::StepWipe();
          ++steps;
          ASSERT_GE(ClipRect.left, 0);
          ASSERT_GE(ClipRect.top, 0);
          ASSERT_LE(ClipRect.right, 640);
          ASSERT_LE(ClipRect.bottom, 480);
        }
        EXPECT_LT(steps, 2000) << "kind " << kind << " closing " << closing << " band " << band;
      }
  // Band at the full width closes in one phase: straight to the top-and-bottom steps.
  WipeState = 0;
  omDraw::SetClipRect(0, 0, 640, 480);
  ASSERT_EQ(omDraw::StartWipe(1, 8, 640.0f, 640), 1);
  EXPECT_EQ(StepsToEnd(), 22);

  // Edges of an unchecked clip rectangle near the 32-bit limits move without overflow.
  WipeState = 0;
  omDraw::SetClipRect(INT32_MIN + 1, 0, INT32_MAX, 10);
  ASSERT_EQ(omDraw::StartWipe(0, 6, 3e38f, 0), 1);
  EXPECT_GT(StepsToEnd(), 0);
  EXPECT_EQ(ClipRect.left, INT32_MIN + 1);
  WipeState = 0;
  ASSERT_EQ(omDraw::StartWipe(1, 7, 3e38f, 0), 1);
  EXPECT_GT(StepsToEnd(), 0);
}

TEST_F(ClipWipe, AKindOutsideOneToNineRunsUntilCancelled) {
  ASSERT_EQ(omDraw::StartWipe(0, 12, 640.0f, 0), 1);
  EXPECT_EQ(WipeState, 1);
  EXPECT_TRUE(Same(ClipRect, Full));
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(omDraw::StepWipe(), 1);
  EXPECT_EQ(WipeState, 1);
  EXPECT_EQ(omDraw::StepWipe(), 1);
  omDraw::CloseWipe();
  EXPECT_EQ(omDraw::StepWipe(), 0);
}

}  // namespace
