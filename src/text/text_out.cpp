// Text output into the current text context, and the debug text.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "om/text.h"
#include "shell/fixed_text.h"
#include "win/gdi_text.h"
#include "win/mm.h"

// Draws text through GDI into the device context held in TextContext, and draws nothing while
// there is none. Debug strings, formatted debug output and the frame rate all go through
// DrawInDebugStyle, which selects a font and colours, draws and releases the font again.
// FrameRateState carries the frame count and the rates from one ShowFrameRate call to the next.
FrameRateStateRecord FrameRateState;

namespace {

constexpr win::UINT WrapFlags = win::DT_NOPREFIX | win::DT_WORDBREAK;

void DrawInDebugStyle(int32_t x, int32_t y, const char* text) {
  omDraw::SelectFont(1, 12, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00FFFFFF, 0x00800000, 0);
  omDraw::DrawString(x, y, text);
  omDraw::ReleaseFont();
}

}  // namespace

namespace omDraw {

void SetTextColors(uint32_t textColour, uint32_t backColour, int32_t transparent) {
  // The colours are recorded even without a device context; only the GDI calls below need one.
  TextContext.TextColour = textColour;
  TextContext.TextBackColour = backColour;
  if (!TextContext.dc) return;
  win::SetTextColor(TextContext.dc, textColour);
  win::SetBkColor(TextContext.dc, backColour);
  win::SetBkMode(TextContext.dc, transparent ? win::TRANSPARENT : win::OPAQUE);
}

void DrawString(int32_t x, int32_t y, const char* text) {
  if (!TextContext.dc || !text) return;
  win::TextOutA(TextContext.dc, x, y, text, static_cast<int32_t>(std::strlen(text)));
}

void DrawStringInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text, int32_t align) {
  static constexpr win::UINT Alignments[] = {win::DT_LEFT, win::DT_CENTER, win::DT_RIGHT};
  // The range check must come before `align` indexes Alignments; a refused call leaves drawRect as
  // it was.
  if (align < 0 || align > 2 || !text) return;
  TextContext.drawRect = {left, top, right, bottom};
  if (TextContext.dc) win::DrawTextA(TextContext.dc, text, -1, &TextContext.drawRect, WrapFlags | Alignments[align]);
}

int32_t MeasureStringInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text) {
  TextContext.measureRect = {left, top, right, bottom};
  if (!TextContext.dc || !text) return 0;
  // With DT_CALCRECT nothing is drawn: GDI fits measureRect to the wrapped text and returns its
  // height.
  return win::DrawTextA(TextContext.dc, text, -1, &TextContext.measureRect, WrapFlags | win::DT_CALCRECT);
}

void DebugString(int32_t x, int32_t y, const char* text) { DrawInDebugStyle(x, y, text ? text : ""); }

void DebugPrintf(int32_t x, int32_t y, const char* format, ...) {
  char text[260];
  va_list args;
  va_start(args, format);
  fixedtext::FormatCut(text, format, args);  // longer output is cut, never written past the buffer
  va_end(args);
  DrawInDebugStyle(x, y, text);
}

void ShowFrameRate() {
  FrameRateStateRecord& s = FrameRateState;
  if (win::timeGetTime() >= s.nextUpdate) {
    // The interval is 2000 ms, so 120 counted calls give 60.0; this divisor and the 2000 below
    // must change together.
    s.shownRate = static_cast<float>(s.frameCounter) / 2.0f;
    if (s.highestRate < s.shownRate) s.highestRate = s.shownRate;
    // A zero rate is kept out of the minimum, since no later rate could fall below it.
    if (s.shownRate > 0.0f && s.lowestRate > s.shownRate) s.lowestRate = s.shownRate;
    s.nextUpdate = win::timeGetTime() + 2000;
    s.frameCounter = 0;
  }
  // Counting after the reset puts the current call into the new interval. The cap limits the shown
  // rate to 499.5.
  if (++s.frameCounter > 999) s.frameCounter = 999;
  char text[64];
  std::snprintf(text, sizeof text, "%3.1f fps ( max %3.1f / min %3.1f )", s.shownRate, s.highestRate, s.lowestRate);
  DrawInDebugStyle(0, 0, text);
}

}  // namespace omDraw
