#include <gtest/gtest.h>

#include <cstring>

#include "display/display_fixture.h"

using displaytest::BoxTexts;
using displaytest::DisplayTest;

namespace {

struct FormatCase {
  int32_t bits;
  uint16_t shifts[3];
  uint32_t maxima[3];
  uint16_t shifts5[3];
  uint32_t halfMask, whitePixel;
};

class ScreenFormats : public DisplayTest, public ::testing::WithParamInterface<FormatCase> {
 protected:
  void SetUp() override {}
};

TEST_P(ScreenFormats, PixelFormatValuesFollowTheDesktop) {
  const FormatCase& c = GetParam();
  Start(c.bits);
  const ScreenStateRecord& s = ScreenState;
  EXPECT_EQ(s.ColorBits, c.bits);
  EXPECT_EQ(s.RedShift, c.shifts[0]);
  EXPECT_EQ(s.GreenShift, c.shifts[1]);
  EXPECT_EQ(s.BlueShift, c.shifts[2]);
  EXPECT_EQ(s.RedMax, c.maxima[0]);
  EXPECT_EQ(s.GreenMax, c.maxima[1]);
  EXPECT_EQ(s.BlueMax, c.maxima[2]);
  EXPECT_EQ(s.Red5Shift, c.shifts5[0]);
  EXPECT_EQ(s.Green5Shift, c.shifts5[1]);
  EXPECT_EQ(s.Blue5Shift, c.shifts5[2]);
  EXPECT_EQ(s.HalfMask, c.halfMask);
  EXPECT_EQ(s.HalfMaskPair, (c.halfMask << 16) | c.halfMask);
  EXPECT_EQ(s.WhitePixel, c.whitePixel);
  EXPECT_EQ(s.RedMask, c.maxima[0] << c.shifts[0]);
  EXPECT_EQ(s.CanStretch, 1);
  EXPECT_EQ(s.HardwareDevice, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenFormats,
                         ::testing::Values(FormatCase{16, {11, 5, 0}, {31, 63, 31}, {11, 6, 0}, 0x7BEF, 0xFFFF},
                                           FormatCase{15, {10, 5, 0}, {31, 31, 31}, {10, 5, 0}, 0x3DEF, 0x7FFF},
                                           FormatCase{32, {16, 8, 0}, {255, 255, 255}, {16, 8, 0}, 0x7F7F7F,
                                                      0xFFFFFF}),
                         [](const auto& info) { return "bits" + std::to_string(info.param.bits); });

TEST_F(DisplayTest, SetUpMakesTheInternalObjectsAndEmptiesTheRest) {
  const char* names[] = {"内部用１", "内部用２", "内部用３", "内部用４"};
  for (int32_t i = 0; i < 4; ++i) {
    const DrawObject& o = DrawObjectTable[i];
    ASSERT_NE(o.surface, nullptr);
    EXPECT_STREQ(o.name, names[i]);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.memoryKind, 2);
    win::DDCOLORKEY key;
    ASSERT_EQ(o.surface->GetColorKey(win::DDCKEY_SRCBLT, &key), win::DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
  }
  for (int32_t i = 4; i < DrawObjectCount; ++i) {
    EXPECT_EQ(DrawObjectTable[i].surface, nullptr);
    EXPECT_EQ(DrawObjectTable[i].name[0], '\0');
  }
  win::DDSCAPS caps;
  DrawObjectTable[2].surface->GetCaps(&caps);
  EXPECT_TRUE(caps.dwCaps & win::DDSCAPS_SYSTEMMEMORY);
  EXPECT_EQ(ScreenState.PresentSourceRect, (win::RECT{0, 0, 640, 480}));
  EXPECT_EQ(ClipRect, (win::RECT{0, 0, 640, 480}));
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
}

TEST_F(DisplayTest, WidthMinusOneTakesTheClientSize) {
  Start(16, false, false);
  AppState.ClientWidth = 320;
  AppState.ClientHeight = 240;
  ASSERT_EQ(omDraw::Screen(-1, 12345, 1), 1);
  EXPECT_EQ(ScreenState.ScreenWidth, 320);
  EXPECT_EQ(ScreenState.ScreenHeight, 240);
  EXPECT_EQ(DrawObjectTable[0].width, 320);
}

TEST_F(DisplayTest, WindowModeColorBitsIsTheDesktopDepth) {
  Start(32, false, false);
  ScreenState.ColorBits = 16;
  ASSERT_EQ(omDraw::Screen(640, 480, 1), 1);
  EXPECT_EQ(ScreenState.ColorBits, 32);
}

TEST_F(DisplayTest, PlacementsChooseTheSurfaceMemory) {
  struct Case {
    int32_t placement;
    bool backInSystem, objectInSystem;
  };
  for (const Case c : {Case{1, false, false}, Case{3, false, true}, Case{2, true, true}}) {
    Start(16, false, false);
    ASSERT_EQ(omDraw::Screen(640, 480, c.placement), 1);
    win::DDSCAPS back, obj;
    ScreenState.BackBuffer->GetCaps(&back);
    DrawObjectTable[0].surface->GetCaps(&obj);
    EXPECT_EQ((back.dwCaps & win::DDSCAPS_SYSTEMMEMORY) != 0, c.backInSystem) << c.placement;
    EXPECT_EQ((obj.dwCaps & win::DDSCAPS_SYSTEMMEMORY) != 0, c.objectInSystem) << c.placement;
  }
}

TEST_F(DisplayTest, FullscreenFallsBackThroughTheDepths) {
  struct Case {
    std::vector<int32_t> modes;
    int32_t bits, fallback1, fallback2;
    int32_t result, colorBits;
  };
  const Case cases[] = {
      {{32}, 16, 32, 0, 1, 32},       // 16 unavailable, first fallback works
      {{16, 32}, 24, 0, 16, 0, 24},   // no first fallback: the second is not tried
      {{32}, 24, 16, 32, 1, 32},      // second fallback
      {{16, 32}, 8, 24, 15, 0, 15},   // every depth refused
  };
  for (const Case& c : cases) {
    Start(16, false, false);
    ScreenState.Fullscreen = 1;
    plat::test::SetDisplayModeDepths(c.modes);
    omDraw::SetColorBits(c.bits, c.fallback1, c.fallback2);
    EXPECT_EQ(omDraw::Screen(640, 480, 1), c.result);
    EXPECT_EQ(ScreenState.ColorBits, c.colorBits);
    if (c.result == 0) {
      ASSERT_FALSE(BoxTexts().empty());
      EXPECT_EQ(BoxTexts().back(), "omDraw::Screen : 解像度が変更できません");
    } else {
      EXPECT_EQ(ScreenState.Clipper, nullptr);
      EXPECT_EQ(win::GetDeviceCaps(win::GetDC(nullptr), win::BITSPIXEL), c.colorBits);
    }
  }
}

TEST_F(DisplayTest, EachSetUpFailureReportsItsMessage) {
  using plat::test::DisplayCall;
  struct Case {
    DisplayCall call;
    int32_t skip;
    const char* message;
  };
  const Case cases[] = {
      {DisplayCall::Create, 1, "DirectDrawが使用できません"},  // the enumeration's try succeeds, the fallback fails
      {DisplayCall::CooperativeLevel, 0, "フルスクリーン化できません"},
      {DisplayCall::CreateSurface, 0, "表画面が生成できません"},
      {DisplayCall::CreateSurface, 1, "裏画面が生成できません"},
      {DisplayCall::CreateClipper, 0, "クリップが生成できません"},
      {DisplayCall::SetHWnd, 0, "クリップにウィンドウハンドルを設定できません"},
      {DisplayCall::SetClipper, 0, "表画面をクリップできません"},
      {DisplayCall::CreateSurface, 2, "Bufferスプライトが生成できません"},
      {DisplayCall::CreateSurface, 3, "Screenスプライトが生成できません"},
      {DisplayCall::CreateSurface, 4, "Fontスプライトが生成できません"},
      {DisplayCall::CreateSurface, 5, "Fontバッファスプライトが生成できません"},
      {DisplayCall::PixelFormat, 0, "ピクセル情報が取得できません"},
  };
  for (const Case& c : cases) {
    Start(16, false, false);
    plat::test::FailDisplayCall(c.call, c.skip);
    EXPECT_EQ(omDraw::Screen(640, 480, 1), 0) << c.message;
    ASSERT_EQ(BoxTexts().size(), 1u) << c.message;
    EXPECT_EQ(BoxTexts()[0], std::string("omDraw::Screen : ") + c.message);
    EXPECT_EQ(AppState.ErrorFlag, 1);
    // The later start-up steps did not run: the user entries were not reset.
    omDraw::ReleaseAll();
  }
}

TEST_F(DisplayTest, FailedCooperativeLevelInWindowModeStillSaysFullscreen) {
  Start(16, false, false);
  ASSERT_EQ(ScreenState.Fullscreen, 0);
  plat::test::FailDisplayCall(plat::test::DisplayCall::CooperativeLevel);
  EXPECT_EQ(omDraw::Screen(640, 480, 1), 0);
  EXPECT_EQ(BoxTexts().at(0), "omDraw::Screen : フルスクリーン化できません");
}

TEST_F(DisplayTest, ReleaseAllFreesEverySurface) {
  ASSERT_NE(omDraw::CreateObject(10, 10, 2), 0);
  EXPECT_GT(plat::test::LiveSurfaceCount(), 0);
  omDraw::ReleaseAll();
  EXPECT_EQ(plat::test::LiveSurfaceCount(), 0);
  EXPECT_EQ(ScreenState.DirectDrawObject, nullptr);
  EXPECT_EQ(DrawObjectTable[4].name[0], '\0');
  omDraw::ReleaseAll();  // a second call finds nothing to release
}

}  // namespace
