#include <gtest/gtest.h>

#include "display/display_fixture.h"
#include "plat/platform.h"
#include "win/mm.h"

using displaytest::DisplayTest;

namespace {

class Present : public DisplayTest {};

TEST_F(Present, ShowsTheBackBufferInItsOwnFormat) {
  for (int32_t bits : {16, 15, 32}) {
    Start(bits, true);
    omDraw::SetWaitVerticalBlank(0);
    omDraw::FillRect(0, 0, 640, 480, 0x1234);
    omDraw::FillRect(639, 479, 640, 480, 0x0042);
    omDraw::Present();
    const plat::test::PresentedFrame f = plat::test::LastPresentedFrame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    EXPECT_EQ(f.bits, bits == 32 ? 32 : 16);
    EXPECT_EQ(f.redMask, ScreenState.RedMask);
    EXPECT_EQ(f.Pixel(0, 0), 0x1234u);
    EXPECT_EQ(f.Pixel(639, 479), 0x0042u);
  }
}

TEST_F(Present, WaitsForTheVerticalBlankWhenAsked) {
  plat::test::SetAutoClock(true);
  plat::test::SetClock(5);
  omDraw::Present();
  EXPECT_EQ(win::timeGetTime(), 16u);
  omDraw::SetWaitVerticalBlank(0);
  omDraw::Present();
  EXPECT_EQ(win::timeGetTime(), 16u);
}

TEST_F(Present, LostPrimaryRestoresAndDropsTheFrame) {
  omDraw::SetWaitVerticalBlank(0);
  omDraw::Present();
  const uint32_t shown = plat::test::LastPresentedFrame().presents;
  plat::test::LoseSurfaces();
  omDraw::Present();
  EXPECT_EQ(plat::test::LastPresentedFrame().presents, shown);
  EXPECT_EQ(ScreenState.BackBuffer->IsLost(), win::DD_OK);
  omDraw::Present();
  EXPECT_EQ(plat::test::LastPresentedFrame().presents, shown + 1);
}

// The present tells the window which rows changed. A blit to the primary that
// starts above its top row counts the flags from the first row it shows:
// source row 22 of a picture moved up 5 rows changes row 17 and no other.
TEST_F(Present, ChangedRowsOfABlitStartingAboveTheTopCountFromTheFirstShownRow) {
  omDraw::SetWaitVerticalBlank(0);
  omDraw::FillRect(0, 0, 640, 480, 0x1234);
  omDraw::Present();
  for (int32_t shift : {5, 1, 0}) {
    SCOPED_TRACE(shift);
    omDraw::FillRect(0, 0, 640, 480, 0x1234);
    omDraw::Present();  // the window shows the plain picture again
    omDraw::FillRect(0, 22, 640, 23, 0x0042);
    omDraw::FillRect(0, 0, 640, 1, 0x0042);  // row 0: above the top unless the shift is 0
    const win::RECT& p = ScreenState.PresentDestRect;
    win::RECT d{p.left, p.top - shift, p.right, p.bottom - shift};
    ASSERT_EQ(ScreenState.PrimarySurface->Blt(&d, ScreenState.BackBuffer, nullptr, win::DDBLT_WAIT, nullptr), win::DD_OK);
    const plat::test::PresentedFrame f = plat::test::LastPresentedFrame();
    ASSERT_EQ(f.changedRows.size(), 480u);
    for (int32_t y = 0; y < 480; ++y) {
      const bool changed = y == 22 - shift || (shift == 0 && y == 0);
      EXPECT_EQ(f.changedRows[static_cast<size_t>(y)], changed ? 1 : 0) << "row " << y;
      EXPECT_EQ(f.Pixel(5, y), changed ? 0x0042u : 0x1234u) << "row " << y;
    }
  }
}

// Runs one transition layer over a black back buffer with a white Screen object.
class Transitions : public DisplayTest {
 protected:
  void Layer(int32_t kind, int32_t bands, int32_t step) {
    omDraw::ClearScreen();
    win::DDBLTFX fx;
    fx.dwFillColor = 0xFFFF;
    DrawObjectTable[1].surface->Blt(nullptr, nullptr, nullptr, win::DDBLT_COLORFILL | win::DDBLT_WAIT, &fx);
    TransitionState.Kind = kind;
    TransitionState.Bands = bands;
    TransitionState.Step = step;
    TransitionState.Direction = 1;
    omDraw::SetWaitVerticalBlank(0);
    omDraw::Present();
  }
  int32_t CoveredRows(int32_t x) {
    int32_t n = 0;
    for (int32_t y = 0; y < 480; ++y) n += BackPixel(x, y) == 0xFFFF;
    return n;
  }
  int32_t CoveredColumns(int32_t y) {
    int32_t n = 0;
    for (int32_t x = 0; x < 640; ++x) n += BackPixel(x, y) == 0xFFFF;
    return n;
  }
};

TEST_F(Transitions, EveryKindCoversWhatItShould) {
  struct Case {
    int32_t kind, bands, step, rowsAtX0, columnsAtY241;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 0},        // every row divisible by 1
      {1, 1, 2, 240, 640},    // odd rows
      {2, 10, 1, 96, 640},    // 48 bands of 2 rows
      {5, 10, 1, 0, 0},       // still above the screen
      {5, 10, 10, 432, 640},  // 48 rows short of the bottom
      {6, 10, 10, 432, 640},
      {7, 10, 10, 480, 576},
      {8, 10, 10, 0, 576},
      {9, 10, 10, 432, 0},    // halves 24 rows off the middle
      {10, 10, 10, 480, 576},
      {11, 10, 3, 480, 192},
      {12, 10, 10, 0, 576},
      {12, 10, 1, 0, 0},
      {13, 10, 5, 0, 0},      // no such kind: nothing
  };
  for (const Case& c : cases) {
    Layer(c.kind, c.bands, c.step);
    EXPECT_EQ(CoveredRows(0), c.rowsAtX0) << "kind " << c.kind << " step " << c.step;
    EXPECT_EQ(CoveredColumns(241), c.columnsAtY241) << "kind " << c.kind << " step " << c.step;
  }
  // Row 0 is never covered by kinds 1 and 3.
  for (int32_t kind : {1, 3})
    for (int32_t step = 1; step <= 10; ++step) {
      Layer(kind, 10, step);
      EXPECT_EQ(CoveredColumns(0), 0) << kind << " " << step;
    }
  Layer(3, 10, 2);
  EXPECT_GT(CoveredRows(320), 200);
  // Past the band count the shift range turns negative and pushes every drawn row right:
  // one band at step 5 moves each row by 3 to 8 pixels.
  Layer(3, 1, 5);
  EXPECT_EQ(CoveredRows(2), 0);
  EXPECT_EQ(CoveredRows(8), 480 - 96);
  Layer(4, 10, 5);
  EXPECT_GT(CoveredRows(320), 200);
}

TEST_F(Transitions, KindTwoBandsStartEveryNRowsAndAreStepPlusOneRowsHigh) {
  // Band counts and steps that do not divide the screen, so a band of the wrong height or start shows.
  struct Case {
    int32_t bands, step;
  };
  for (const Case c : {Case{10, 4}, Case{7, 3}, Case{13, 9}}) {
    Layer(2, c.bands, c.step);
    for (int32_t y = 0; y < 480; ++y)
      ASSERT_EQ(BackPixel(0, y) == 0xFFFF, y % c.bands <= c.step)
          << "row " << y << " with " << c.bands << " bands at step " << c.step;
  }
}

TEST_F(Transitions, KindZeroDrawsTheTileOfTheStep) {
  WriteBmp("tiles.bmp", 640, 48, [] {
    std::vector<uint32_t> px(640 * 48);
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 640; ++x) px[static_cast<size_t>(y) * 640 + x] = x / 64 == 3 ? 0xFFFFFF : 0;
    return px;
  }());
  ASSERT_EQ(omDraw::SetTransitionTiles(Name("tiles.bmp").c_str()), 4);
  Layer(0, 0, 4);
  EXPECT_EQ(CoveredColumns(0), 640);
  EXPECT_EQ(CoveredRows(0), 480);
  Layer(0, 0, 3);
  EXPECT_EQ(CoveredColumns(0), 0);
  EXPECT_EQ(TransitionState.Step, 4);
}

TEST_F(Transitions, TenFrameSceneSwitch) {
  plat::test::Reset();
  displaytest::ResetRecords();
  std::vector<uint32_t> sceneFrames;
  testgame::Current().startPlay = [] {
    omDraw::Screen(640, 480, 1);
    FrameState.CurrentScene = 1;
  };
  testgame::Current().scene1 = [&] {
    sceneFrames.push_back(plat::CurrentFrame());
    if (sceneFrames.size() == 1) {
      FrameState.NextScene = 1;
      TransitionState.Kind = 1;
      omDraw::BeginTransitionOut();
    } else {
      omSystem::Shutdown();
    }
    omDraw::Present();
  };
  testgame::RunProgram();
  ASSERT_EQ(sceneFrames.size(), 2u);
  EXPECT_EQ(sceneFrames[1] - sceneFrames[0], 10u);
  EXPECT_EQ(TransitionState.Step, 0);
  EXPECT_EQ(TransitionState.Direction, 0);
  testgame::Reset();
}

TEST_F(Present, OverlayScrollsAndClamps) {
  WriteBmp("page.bmp", 640, 1000, std::vector<uint32_t>(640 * 1000, 0xFFFFFF));
  WriteBmp("tile.bmp", 64, 48, std::vector<uint32_t>(64 * 48, 0x0000FF));
  omDraw::ToggleOverlay();
  EXPECT_EQ(OverlayState.Visible, 0);  // no page yet
  omDraw::SetOverlayPage(Name("page.bmp").c_str(), Name("tile.bmp").c_str(), 1000);
  const int32_t page = OverlayState.PageObject;
  omDraw::ToggleOverlay();
  ASSERT_EQ(OverlayState.Visible, 1);
  omDraw::SetWaitVerticalBlank(0);
  FrameState.FrameSeconds = 0.5f;
  OverlayState.ScrollKey = 40;
  omDraw::Present();
  EXPECT_FLOAT_EQ(OverlayState.ScrollY, 50.0f);
  OverlayState.ScrollKey = 39;
  omDraw::Present();
  EXPECT_FLOAT_EQ(OverlayState.ScrollY, 200.0f);
  FrameState.FrameSeconds = 10.0f;
  omDraw::Present();
  EXPECT_FLOAT_EQ(OverlayState.ScrollY, 520.0f);
  OverlayState.ScrollKey = 37;
  omDraw::Present();
  EXPECT_FLOAT_EQ(OverlayState.ScrollY, 0.0f);
  EXPECT_EQ(BackPixel(5, 5), 0xFFFFu);
  omDraw::SetOverlayPage(Name("page.bmp").c_str(), Name("tile.bmp").c_str(), 1000);
  EXPECT_EQ(OverlayState.PageObject, page);
  EXPECT_FLOAT_EQ(OverlayState.ScrollY, 0.0f);
}

}  // namespace
