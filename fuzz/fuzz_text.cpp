// CP932 text: the input (a lead byte may stand at its very end) drawn, laid out in a
// rectangle with each alignment, measured and given to the debug text.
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
  omDraw::ReleaseFont();
  return 0;
}
