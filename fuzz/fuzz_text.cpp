// CP932 text: the input (a lead byte may stand at its very end) drawn, laid out in a
// rectangle with each alignment, measured, given to the debug text and laid out in text boxes.
#include <string>

#include "fuzz_support.h"
#include "om/om.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(true);
  static const bool fonts = (omDraw::ListFonts(), true);
  (void)fonts;
  fuzz::ForgetReports();
  std::string text(fuzz::Bytes(data, size > 1 ? size - 1 : 0));
  if (text.size() > 512) text.resize(512);
  const int32_t variant = size > 0 ? data[size - 1] : 0;
  omDraw::SelectFont(variant & 1, 8 + (variant >> 1 & 15), 0, variant >> 5 & 1, 0, 0);
  omDraw::SetTextColors(0xFFFFFF, 0, 1);
  omDraw::DrawString(variant - 128, 10, text.c_str());
  omDraw::DrawStringInRect(10, 10, 10 + variant * 2, 200, text.c_str(), variant % 3);
  omDraw::MeasureStringInRect(0, 0, 1 + variant, 480, text.c_str());
  omDraw::DebugString(0, 0, text.c_str());
  // Text boxes: laid out character by character, with the decorations and the typewriter reveal.
  const TextBoxFlags flags = static_cast<TextBoxFlags>((variant & 7) | ((variant & 0xE0) << 3));
  // One box kind per input (the smoothed one is slow to draw), chosen by the last byte.
  const std::string box = text.substr(0, 160);
  switch (variant % 3) {
    case 0:
      omDraw::DrawTextBox(20, 20, 20 + 3 * variant, 470, box.c_str(), flags);
      break;
    case 1:
      omDraw::PrepareTextBox(600, 400, 640, 480, box.c_str(), flags);
      for (int step = 0; step < 4 && !omDraw::RevealTextBox(0.01f); ++step) {
      }
      break;
    default:
      omDraw::ReleaseFont();
      omDraw::SelectSmoothFont(variant & 1, 12 + (variant & 15));
      omDraw::DrawSmoothTextBox(-5, 10, 5 + variant * 2, 480, box.c_str(), flags);
      omDraw::ReleaseSmoothFont();
      return 0;
  }
  return 0;
}
