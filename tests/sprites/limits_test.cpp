// Public drawing and text calls at the 32-bit limits: no arithmetic wraps (the
// Sanitize build aborts on signed overflow), and nothing is written outside
// ClipRect and the back buffer.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "om/om.h"

namespace {

// Fill colour for the blit, frame and transition tests. A change shows up only where the new value
// differs from the old one, so the background has to be a colour the test pixels do not use.
constexpr uint16_t Ground = 0x4A69;  // mid-range in every channel, and not the black key

// Fixture whose helpers form one measurement: take a Snapshot, make the call under test, then let
// Compare take a second Snapshot and report the box of changed pixels and how many fell outside a
// permitted rectangle. A write that stores the value already there counts as no change.
class Limits : public displaytest::DisplayTest {
 protected:
  // A 30 x 30 object whose pixel (x, y) holds 0x0800 + x + 32 y (never the key).
  int32_t Tile() {
    // A result of 0 or below is handed back unchanged, and the caller's ASSERT_GT turns it into a
    // failed set-up before the id can index DrawObjectTable.
    const int32_t n = omDraw::CreateObject(30, 30, 2);
    if (n <= 0) return n;
    // The values run from 0x0800 to 0x0800 + 29 + 32 * 29 = 0x0BBD, so none equals Ground and any
    // tile pixel that lands on the background is counted.
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 30; ++x) SetSurfacePixel(DrawObjectTable[n].surface, x, y, 0x0800u + x + 32u * y);
    return n;
  }
  // Copies the back buffer into a packed vector without the row padding, so pixel (x, y) sits at y
  // * width + x. The result is empty when the lock fails.
  static std::vector<uint16_t> Snapshot() {
    std::vector<uint16_t> v;
    win::DDSURFACEDESC d;
    if (ScreenState.BackBuffer->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return v;
    for (uint32_t y = 0; y < d.dwHeight; ++y) {
      // The pitch is in bytes and may exceed the row's pixel data, so the offset is applied to a
      // byte pointer before the cast to 16-bit pixels.
      const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
      v.insert(v.end(), row, row + d.dwWidth);
    }
    ScreenState.BackBuffer->Unlock(d.lpSurface);
    return v;
  }
  // The rectangle of changed pixels (empty: right <= left), and whether any lies outside `inside`.
  struct Changes {
    // Starts inside out, so the first changed pixel sets all four sides through min and max. With
    // no change it stays that way, with left at INT_MAX and right at INT_MIN.
    win::RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int32_t outside = 0;
  };
  static Changes Compare(const std::vector<uint16_t>& before, const win::RECT& inside) {
    Changes c;
    const std::vector<uint16_t> after = Snapshot();
    // Must equal the width Snapshot packed its rows with, because the index is split by it: at
    // 640, index 1290 is x = 10, y = 2.
    const int32_t w = ScreenState.ScreenWidth;
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
      if (after[i] == before[i]) continue;
      const int32_t x = static_cast<int32_t>(i) % w, y = static_cast<int32_t>(i) / w;
      // Right and bottom are exclusive, hence the + 1: a single changed pixel at (5, 6) gives (5,
      // 6)-(6, 7).
      c.box = {std::min(c.box.left, x), std::min(c.box.top, y), std::max<int32_t>(c.box.right, x + 1),
               std::max<int32_t>(c.box.bottom, y + 1)};
      // The condition adds 0 or 1 per pixel. Like the box, `inside` excludes its right and bottom,
      // so x == inside.right already counts as outside.
      c.outside += x < inside.left || x >= inside.right || y < inside.top || y >= inside.bottom;
    }
    return c;
  }
};

// The tests compare rectangles through this text, so a failed EXPECT_EQ prints both boxes in
// readable form.
std::string Show(const win::RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

}  // namespace

// Each case draws on a fresh background under its own clip and is checked twice: no pixel may
// change outside the clip, and the box of changes must match the expected one.
TEST_F(Limits, ClippedBlitsAtTheIntLimitsDrawOnlyInsideTheClip) {
  const int32_t t = Tile();
  ASSERT_GT(t, 0) << "the set-up failed";
  constexpr win::RECT Screen{0, 0, 640, 480};
  constexpr win::RECT Huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  constexpr win::RECT None{0, 0, 0, 0};
  struct Case {
    const char* what;
    win::RECT clip;
    std::function<void(int32_t)> draw;
    win::RECT drawn;  // exactly the pixels that change
  };
  // Several sums here do not fit in 32 bits: INT_MAX - 29 + 30 is one too large, and a source from
  // INT_MIN to INT_MAX is 4294967295 wide. A blit still crossing the screen edge after clipping is
  // expected to vanish whole: 590 to 620 by 460 to 490 under the clip from (600, 470) leaves rows
  // 470 to 490, past 480, so nothing is drawn. The ordinary clip does trim: -10 to 20 by -9 to 21
  // becomes (5, 6)-(17, 19). Zoom2 is expected to turn 20 x 20 into 40 x 40.
  const Case cases[] = {
      {"left of everything", Screen, [](int32_t o) { omDraw::DrawKeyed(INT_MIN, 10, o, 0, 0, 30, 30); }, None},
      {"above everything", Screen, [](int32_t o) { omDraw::DrawOpaque(10, INT_MIN + 5, o, 0, 0, 30, 30); }, None},
      {"right edge at INT_MAX", Screen, [](int32_t o) { omDraw::DrawKeyed(INT_MAX - 10, 0, o, 0, 0, 30, 30); }, None},
      {"bottom edge at INT_MAX", Screen, [](int32_t o) { omDraw::DrawOpaque(0, INT_MAX - 29, o, 0, 0, 30, 30); }, None},
      {"source spanning all of int", Screen, [](int32_t o) { omDraw::DrawKeyed(0, 0, o, INT_MIN, 0, INT_MAX, 30); },
       None},
      {"source reversed across int", Screen, [](int32_t o) { omDraw::DrawOpaque(5, 5, o, INT_MAX, 0, INT_MIN, 30); },
       None},
      {"clip of all of int, drawn inside", Huge, [](int32_t o) { omDraw::DrawKeyed(100, 200, o, 0, 0, 30, 30); },
       {100, 200, 130, 230}},
      {"clip of all of int, drawn across the left edge", Huge,
       [](int32_t o) { omDraw::DrawKeyed(-7, 200, o, 0, 0, 30, 30); }, None},
      {"clip far left, drawn at INT_MAX", {INT_MIN, 0, 640, 480},
       [](int32_t o) { omDraw::DrawOpaque(INT_MAX, 0, o, 0, 0, 30, 30); }, None},
      {"clip far right, drawn at INT_MIN", {0, 0, INT_MAX, 480},
       [](int32_t o) { omDraw::DrawOpaque(INT_MIN, 0, o, 0, 0, 30, 30); }, None},
      {"clip beyond the screen, drawn inside it", {600, 470, INT_MAX, INT_MAX},
       [](int32_t o) { omDraw::DrawKeyed(590, 460, o, 0, 0, 30, 30); }, None},
      {"ordinary clip cuts both corners", {5, 6, 17, 19},
       [](int32_t o) { omDraw::DrawKeyed(-10, -9, o, 0, 0, 30, 30); }, {5, 6, 17, 19}},
      {"jitter without rows at INT_MIN", Screen, [](int32_t o) { omDraw::DrawJitter(INT_MIN, 3, 0, o, 0, 0, 30, 30); },
       None},
      {"jitter rows near INT_MAX", Screen,
       [](int32_t o) { omDraw::DrawJitter(INT_MAX - 3, 3, 5, o, 0, 0, 30, 30); }, None},
      {"wave at INT_MIN", {INT_MIN, 0, 640, 480},
       [](int32_t o) { omDraw::DrawWave(INT_MIN, 0, 9, 1, 0.0f, o, 0, 0, 30, 30, 0); }, None},
      {"zoom under a clip that starts at INT_MIN", {INT_MIN, INT_MIN, 300, 300},
       [](int32_t) { omDraw::Zoom2(100, 100, 20, 20, 0); }, {100, 100, 140, 140}},
      {"zoom at INT_MAX", Screen, [](int32_t) { omDraw::Zoom4(INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1); }, None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case leaves its own clip set, so the full screen is restored before the
    // background is filled.
    omDraw::SetClipRect(0, 0, 640, 480);
    omDraw::FillRect(0, 0, 640, 480, Ground);
    // A pattern for the zooms to enlarge: every pixel differs from its neighbours.
    for (int32_t i = 0; i < 40; ++i) SetSurfacePixel(ScreenState.BackBuffer, 100 + i / 2, 100 + i % 20, 0x1000u + i);
    // Taken after the background and pattern are in place, so that only the writes of c.draw count
    // as changes.
    const std::vector<uint16_t> before = Snapshot();
    omDraw::SetClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    c.draw(t);
    // A snapshot covers just the screen, so the clip is cut to 640 x 480 first: {600, 470,
    // INT_MAX, INT_MAX} becomes (600, 470)-(640, 480).
    const win::RECT inside{std::max<int32_t>(c.clip.left, 0), std::max<int32_t>(c.clip.top, 0),
                           std::min<int32_t>(c.clip.right, 640), std::min<int32_t>(c.clip.bottom, 480)};
    const Changes changed = Compare(before, inside);
    EXPECT_EQ(changed.outside, 0) << "changed " << Show(changed.box) << ", clip " << Show(inside);
    // An untouched box is still inside out and would not print as (0, 0)-(0, 0), so the empty
    // cases test for left >= right instead of comparing text.
    if (c.drawn.right > c.drawn.left) {
      EXPECT_EQ(Show(changed.box), Show(c.drawn));
    } else {
      EXPECT_GE(changed.box.left, changed.box.right) << "changed " << Show(changed.box);
    }
  }
  omDraw::SetClipRect(0, 0, 640, 480);
}

TEST_F(Limits, FrameRectWithEdgesAtTheIntLimitsDrawsOnlyOnTheScreen) {
  struct Case {
    win::RECT frame;
    win::RECT drawn;  // the changed pixels' box; empty when nothing may change
  };
  // Edges are one pixel thick, so one that ends at INT_MIN would begin below it, and one that
  // begins at INT_MAX would end above it. An edge running off the screen is expected to be missing
  // entirely, not shortened: for {3, 4, INT_MAX, 9} row 4 stays untouched and column 3 alone
  // changes, and for {3, INT_MIN, 9, 7} just the bottom row 6 does.
  const Case cases[] = {
      {{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {0, 0, 0, 0}},
      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 0, 0, 0}},
      {{INT_MIN, 10, INT_MAX, 20}, {0, 0, 0, 0}},
      // Only the edges that lie inside the screen can be filled: the left one here.
      {{3, 4, INT_MAX, 9}, {3, 4, 4, 9}},
      {{3, INT_MIN, 9, 7}, {3, 6, 9, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.frame));
    omDraw::FillRect(0, 0, 640, 480, Ground);
    const std::vector<uint16_t> before = Snapshot();
    omDraw::FrameRect(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
    // With the whole screen as the permitted rectangle `outside` is 0 by construction, so the box
    // carries the result.
    const Changes changed = Compare(before, {0, 0, 640, 480});
    if (c.drawn.right > c.drawn.left) EXPECT_EQ(Show(changed.box), Show(c.drawn));
    else EXPECT_GE(changed.box.left, changed.box.right) << "changed " << Show(changed.box);
  }
}

// The escapement is the angle times ten. 214748364 gives 2147483640, which still fits and is kept
// unreduced; 214748365 would give 2147483650, so it is first taken modulo 360, leaving 85 and
// hence 850. The remainder keeps its sign, as INT_MIN shows with -1280.
TEST_F(Limits, FontAnglesWhoseTenthsPassTheIntLimitKeepTheirDirection) {
  struct Case {
    int32_t angle, tenths;
  };
  // 2147483647 degrees turn as 127 do (mod 360), -2147483648 as -128.
  const Case cases[] = {{45, 450},           {-90, -900},          {214748364, 2147483640}, {-214748364, -2147483640},
                        {214748365, 850},   {INT_MAX, 1270},      {INT_MIN, -1280}};
  for (const Case c : cases) {
    SCOPED_TRACE(c.angle);
    omDraw::SelectFont(1, 20, c.angle, 0, 0, 0);
    // Read while the font is still selected, before ReleaseFont. Selection by number and by name
    // must produce the same value.
    EXPECT_EQ(FontDescriptor->lfEscapement, c.tenths);
    omDraw::ReleaseFont();
    omDraw::SelectFontByName("IPAGothic", 20, c.angle, 0, 0, 0);
    EXPECT_EQ(FontDescriptor->lfEscapement, c.tenths);
    omDraw::ReleaseFont();
  }
}

TEST_F(Limits, TextAtTheIntLimitsDrawsNothingAndTextAtTheEdgeStillDraws) {
  ASSERT_GT(FontListCount, 0);
  // Records just whether anything changes, since the exact pixels depend on the font's glyphs.
  struct Case {
    const char* what;
    std::function<void()> draw;
    bool draws;
  };
  // What decides is overlap with the screen, not the size of the numbers: a box from INT_MAX - 20
  // to INT_MAX draws nothing, while one from 600 to INT_MAX covers the last 40 columns and must
  // draw.
  const Case cases[] = {
      {"string at -2147483647", [] { omDraw::DrawString(-2147483647, 10, "ABC"); }, false},
      {"string at INT_MIN, INT_MIN", [] { omDraw::DrawString(INT_MIN, INT_MIN, "ABC"); }, false},
      {"string at INT_MAX", [] { omDraw::DrawString(INT_MAX, INT_MAX, "ABC"); }, false},
      {"string half off the left edge", [] { omDraw::DrawString(-12, 10, "ABCDEF"); }, true},
      {"string in a rectangle at INT_MIN", [] { omDraw::DrawStringInRect(INT_MIN, 0, INT_MIN + 200, 40, "AB", 2); },
       false},
      // The debug text selects a font of its own.
      {"debug text at INT_MIN", [] { omDraw::ReleaseFont(), omDraw::DebugString(INT_MIN, INT_MIN, "debug"); }, false},
      {"debug text at INT_MAX", [] { omDraw::ReleaseFont(), omDraw::DebugString(INT_MAX, 0, "debug"); }, false},
      {"text box at INT_MIN", [] { omDraw::DrawTextBox(INT_MIN, INT_MIN, INT_MIN + 300, INT_MIN + 300, "AB", 0); },
       false},
      {"text box reaching INT_MAX", [] { omDraw::DrawTextBox(INT_MAX - 20, 0, INT_MAX, 100, "AB", 0); }, false},
      {"text box from the screen to INT_MAX", [] { omDraw::DrawTextBox(600, 0, INT_MAX, INT_MAX, "表示", 0); }, true},
      {"text box at the screen's edge", [] { omDraw::DrawTextBox(600, 0, 640, 100, "表示", 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with 0 instead of Ground, so that white glyph pixels stand out as changes.
    omDraw::FillRect(0, 0, 640, 480, 0);
    const std::vector<uint16_t> before = Snapshot();
    omDraw::SelectFont(1, 16, 0, 0, 0, 0);
    omDraw::SetTextColors(0x00FFFFFF, 0, 1);
    c.draw();
    omDraw::ReleaseFont();
    const Changes changed = Compare(before, {0, 0, 640, 480});
    EXPECT_EQ(changed.box.right > changed.box.left, c.draws) << "changed " << Show(changed.box);
  }
}

TEST_F(Limits, ScreenCapturesWhoseFileWouldPassFourGigabytesAreRefusedUnwritten) {
  // Rows take three bytes per pixel, padded to a multiple of four. 65536 x 21845 is 4294901760
  // bytes and fits, and one more row does not. A width of 1431655765 gives 4294967295 bytes, the
  // largest 32-bit value, which the padding pushes over.
  struct Case {
    int32_t width, height;
  };
  // 65536 x 21846 is the first height past the 32-bit file size for that width (196608-byte rows).
  const Case cases[] = {{INT_MAX, INT_MAX}, {INT_MAX, 1}, {1, INT_MAX}, {65536, 21846}, {1431655765, 1}};
  for (const Case c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(omDraw::SaveScreen(Name("huge.bmp").c_str(), c.width, c.height), 0);
    // Refusal has to come before the file is created, so not even an empty one may remain. Name
    // and Host refer to the same file, one for the drawing call and one for the host's file
    // system.
    EXPECT_FALSE(std::filesystem::exists(Host("huge.bmp")));
  }
  // An ordinary capture beside them still works.
  EXPECT_EQ(omDraw::SaveScreen(Name("small.bmp").c_str(), 3, 2), 1);
  EXPECT_TRUE(std::filesystem::exists(Host("small.bmp")));
}

TEST_F(Limits, TransitionsAndTheOverlayWithFieldsAtTheLimitsDrawOnlyInsideTheClip) {
  // Both pictures are written before the cases run, because the overlay cases load them by name.
  // The pixel vector must hold width times height entries.
  WriteBmp("page.bmp", 64, 96, std::vector<uint32_t>(64 * 96, 0x336699));
  WriteBmp("tile.bmp", 64, 48, std::vector<uint32_t>(64 * 48, 0x996633));
  // There is no expected box here: the picture changes from frame to frame, so the test checks
  // only that changes stay inside the clip.
  struct Case {
    const char* what;
    win::RECT clip;
    std::function<void()> start;
  };
  const Case cases[] = {
      {"jittered bands, as many as int holds", {0, 0, 640, 480},
       [] {
         TransitionState.Kind = 3;
         // Far more bands than the screen has rows or columns, so a band's size cannot be a whole
         // pixel. The fields are set before the Begin call, which takes no arguments.
         TransitionState.Bands = INT_MAX;
         omDraw::BeginTransitionOut();
       }},
      {"jittered columns, as many as int holds", {10, 20, 300, 400},
       [] {
         TransitionState.Kind = 4;
         TransitionState.Bands = INT_MAX;
         omDraw::BeginTransitionIn();
       }},
      {"overlay page of INT_MAX rows under a clip of all of int", {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       [this] {
         omDraw::SetOverlayPage(Name("page.bmp").c_str(), Name("tile.bmp").c_str(), INT_MAX);
         OverlayState.ScrollKey = 39;  // scrolling down fast
         omDraw::ToggleOverlay();
       }},
      {"overlay page of INT_MIN rows", {0, 0, 640, 480},
       [this] {
         // INT_MIN is the one int whose negation does not fit, and a row count below zero leaves
         // no page to scroll through.
         omDraw::SetOverlayPage(Name("page.bmp").c_str(), Name("tile.bmp").c_str(), INT_MIN);
         OverlayState.ScrollKey = 38;
         omDraw::ToggleOverlay();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    omDraw::SetClipRect(0, 0, 640, 480);
    omDraw::FillRect(0, 0, 640, 480, Ground);
    omDraw::SetClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    c.start();
    FrameState.FrameSeconds = 0.037f;
    // Each frame gets its own before and after pair, so a stray write is reported with the frame
    // that made it.
    for (int frame = 0; frame < 3; ++frame) {
      const std::vector<uint16_t> before = Snapshot();
      omDraw::Present();
      const win::RECT inside{std::max<int32_t>(c.clip.left, 0), std::max<int32_t>(c.clip.top, 0),
                             std::min<int32_t>(c.clip.right, 640), std::min<int32_t>(c.clip.bottom, 480)};
      const Changes changed = Compare(before, inside);
      EXPECT_EQ(changed.outside, 0) << "frame " << frame << " changed " << Show(changed.box);
    }
    // ToggleOverlay flips the state, so it is called only while the overlay is showing; otherwise
    // it would open it. Resetting TransitionState keeps the extreme band count out of the next
    // case.
    if (OverlayState.Visible) omDraw::ToggleOverlay();
    TransitionState = TransitionStateRecord{};
  }
  omDraw::SetClipRect(0, 0, 640, 480);
}
