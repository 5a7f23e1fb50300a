// omDraw text: the font list, the shared font description, text output to the
// back buffer, debug text and the frame-rate display, and the text boxes.
#pragma once
#include <cstdint>

#include "win/font.h"
#include "win/gdi.h"
#include "win/types.h"

// The one font description every text font is made from; null outside the
// screen set-up's lifetime (before omDraw::ListFonts, after the shutdown).
extern win::LOGFONTA* FontDescriptor;
// The height most recently written into FontDescriptor.
extern int32_t CurrentFontHeight;

struct FontListEntry {
  char faceName[36] = {};
  int32_t kind = -1;  // -1 empty, 1 Shift_JIS face, 3 symbol face, 2 any other
  uint8_t characterSet = 0;
};
constexpr int32_t FontListSize = 200;
extern FontListEntry FontList[FontListSize];
extern int32_t FontListCount;

struct TextContextRecord {
  win::HDC dc = nullptr;
  win::HGDIOBJ font = nullptr;
  win::HGDIOBJ previousFont = nullptr;
  win::COLORREF TextColour = 0;
  win::COLORREF TextBackColour = 0;
  win::RECT measureRect{};
  win::RECT drawRect{};
};
extern TextContextRecord TextContext;

struct FrameRateStateRecord {
  int32_t frameCounter = 0;
  uint32_t nextUpdate = 0;
  float shownRate = 0.0f;
  float highestRate = 0.0f;
  float lowestRate = 999.9f;
};
extern FrameRateStateRecord FrameRateState;

// Set to 1 by the font listing; read by the text boxes.
extern int32_t TextBoxDrawNow;

// ---- Text boxes ----

// The option word of every box call: bits 0-7 extra line spacing, then the decorations.
using TextBoxFlags = uint16_t;
constexpr TextBoxFlags TextBoxSpacingMask = 0x00FF;
constexpr TextBoxFlags TextBoxShadow = 0x0100;      // drawn first, offset down and right, in TextBackColour
constexpr TextBoxFlags TextBoxThickenX = 0x0200;    // drawn again one pixel to the right
constexpr TextBoxFlags TextBoxThickenY = 0x0400;    // drawn again one pixel lower

// Entry 0: the box's bounding rectangle; entries 1.. the characters in drawing order.
constexpr int32_t GlyphRectTableSize = 3200;
extern win::RECT GlyphRectTable[GlyphRectTableSize];
extern int32_t GlyphRectCount;  // the next free entry; 1 at the start of every box

// Characters that hang past the right edge instead of starting a line (CP932).
constexpr int32_t LineStartExclusionCount = 15;
extern const char* const LineStartExclusions[LineStartExclusionCount];

// The typewriter reveal of the last box: characters shown so far and the time into the current step.
extern int32_t RevealCount;
extern float RevealClock;

namespace omDraw {

void ListFonts();
void FreeFontDescriptor();
// face 0 "標準明朝", 1 "標準ゴシック", other: keep; weight 0 -> 400, 1 -> 700, other -> 0.
void SelectFont(int32_t face, int32_t height, int32_t angle, int32_t weight, uint8_t italic, uint8_t underline);
void SelectFontByName(const char* faceName, int32_t height, int32_t angle, int32_t weight, uint8_t italic,
                      uint8_t underline);
void ReleaseFont();
void SetTextColors(uint32_t textColour, uint32_t backColour, int32_t transparent);
void DrawString(int32_t x, int32_t y, const char* text);
// align 0 left, 1 centred, 2 right; any other value draws nothing.
void DrawStringInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text, int32_t align);
int32_t MeasureStringInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text);
void DebugString(int32_t x, int32_t y, const char* text);
void DebugPrintf(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ShowFrameRate();

// Text boxes. The plain box runs between SelectFont and ReleaseFont; the smoothed
// box between SelectSmoothFont and ReleaseSmoothFont.
void DrawTextBox(int32_t x, int32_t y, int32_t right, int32_t bottom, const char* text, TextBoxFlags flags);
void PrepareTextBox(int32_t x, int32_t y, int32_t right, int32_t bottom, const char* text, TextBoxFlags flags);
void SelectSmoothFont(int32_t face, int32_t size);
void SelectSmoothFontByName(const char* faceName, int32_t size);
void ReleaseSmoothFont();
void DrawSmoothTextBox(int32_t x, int32_t y, int32_t right, int32_t bottom, const char* text, TextBoxFlags flags);
void PrepareSmoothTextBox(int32_t x, int32_t y, int32_t right, int32_t bottom, const char* text, TextBoxFlags flags);
// 1 when the whole box is shown.
int32_t RevealTextBox(float secondsPerCharacter);

}  // namespace omDraw
