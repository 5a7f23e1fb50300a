// Text and text boxes as a sequence of calls with hostile arguments: positions
// and rectangles at the int limits, font heights and angles at the limits,
// truncated double-byte text and very long strings, ClipRect anywhere. The glyph
// rectangles of a box never exceed the table (GlyphRectCount <= 3200); text boxes
// and their reveal write to the back buffer only inside ClipRect (they blit), a
// string in a rectangle only inside that rectangle, the rest of the text through
// GDI anywhere on the back buffer; fonts, colours, measuring and preparing write
// nothing there.
#include "fuzz_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(true);
  static const bool fonts = (omDraw::ListFonts(), true);
  (void)fonts;
  fuzz::MakeObjectsOnce();  // the pattern ResetBetweenInputs paints, so that any write shows
  fuzz::ResetBetweenInputs();
  fuzz::Reader in(data, size);
  fuzz::Guard guard;
  auto I = [&] { return in.Int(); };
  // Font sizes are bounded by what a screen can show, angles are not.
  auto Height = [&] { return static_cast<int32_t>(in.Byte() % 80) - 8; };
  for (int call = 0; call < 16 && in.More(); ++call) {
    const uint8_t op = in.Byte();
    const char* name = "?";
    guard.Take();
    const fuzz::Area clip = fuzz::ClipArea();
    fuzz::Area allowed{0, 0, 0, 0};
    switch (op % 16) {
      case 0: {
        const int32_t face = I(), h = Height(), angle = I(), weight = I();
        const uint8_t style = in.Byte();
        omDraw::ReleaseFont();
        omDraw::SelectFont(face, h, angle, weight, style & 1, style >> 1 & 1);
        name = "SelectFont";
        break;
      }
      case 1: {
        const std::string face = in.Text();
        const int32_t h = Height(), angle = I(), weight = I();
        const uint8_t style = in.Byte();
        omDraw::ReleaseFont();
        omDraw::SelectFontByName(face.c_str(), h, angle, weight, style & 1, style >> 1 & 1);
        name = "SelectFontByName";
        break;
      }
      case 2: {
        omDraw::SetTextColors(in.Raw32(), in.Raw32(), in.Byte() & 1);
        name = "SetTextColors";
        break;
      }
      case 3: {
        const int32_t x = I(), y = I();
        omDraw::DrawString(x, y, in.Text().c_str());
        name = "DrawString", allowed = fuzz::Anywhere();
        break;
      }
      case 4: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        const std::string text = in.Text();
        omDraw::DrawStringInRect(l, t, r, b, text.c_str(), I() % 4);
        name = "DrawStringInRect", allowed = {l, t, r, b};
        break;
      }
      case 5: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::MeasureStringInRect(l, t, r, b, in.Text().c_str());
        name = "MeasureStringInRect";
        break;
      }
      case 6: {
        const int32_t x = I(), y = I();
        const std::string text = in.Text();
        omDraw::ReleaseFont();  // the debug text selects and releases a font of its own
        if (op & 64) omDraw::DebugPrintf(x, y, "%s", text.c_str());
        else omDraw::DebugString(x, y, text.c_str());
        name = "DebugString", allowed = fuzz::Anywhere();
        break;
      }
      case 7: {
        const int32_t x = I(), y = I(), r = I(), b = I();
        const std::string text = in.Text();
        const auto flags = static_cast<TextBoxFlags>(in.Raw32());
        if (op & 64) omDraw::DrawTextBox(x, y, r, b, text.c_str(), flags);
        else omDraw::PrepareTextBox(x, y, r, b, text.c_str(), flags);
        name = op & 64 ? "DrawTextBox" : "PrepareTextBox";
        if (op & 64) allowed = clip;
        break;
      }
      case 8: {
        const float seconds = in.Float();
        for (int k = in.Byte() % 8; k >= 0 && !omDraw::RevealTextBox(seconds); --k) {
        }
        name = "RevealTextBox", allowed = clip;
        break;
      }
      case 9: {
        const int32_t face = I(), h = Height();
        omDraw::ReleaseSmoothFont();
        if (op & 64) omDraw::SelectSmoothFontByName(in.Text().c_str(), h);
        else omDraw::SelectSmoothFont(face, h);
        name = "SelectSmoothFont";
        break;
      }
      case 10: {
        const int32_t x = I(), y = I(), r = I(), b = I();
        const std::string text = in.Text();
        const auto flags = static_cast<TextBoxFlags>(in.Raw32());
        if (op & 64) omDraw::DrawSmoothTextBox(x, y, r, b, text.c_str(), flags);
        else omDraw::PrepareSmoothTextBox(x, y, r, b, text.c_str(), flags);
        name = op & 64 ? "DrawSmoothTextBox" : "PrepareSmoothTextBox";
        if (op & 64) allowed = clip;
        break;
      }
      case 11: {
        omDraw::ReleaseSmoothFont();
        name = "ReleaseSmoothFont";
        break;
      }
      case 12: {
        omDraw::ReleaseFont();
        omDraw::ShowFrameRate();
        name = "ShowFrameRate", allowed = fuzz::Anywhere();
        break;
      }
      case 14: {
        const int32_t l = I(), t = I(), r = I(), b = I();
        omDraw::SetClipRect(l, t, r, b);
        name = "SetClipRect";
        break;
      }
      case 15: {
        // The frame time the reveal counts: any a real frame may take.
        FrameState.FrameSeconds = static_cast<float>(in.Byte()) / 500.0f;
        name = "FrameSeconds";
        break;
      }
      default: {
        omDraw::ReleaseFont();
        name = "ReleaseFont";
        break;
      }
    }
    guard.Check(allowed, name);
    if (GlyphRectCount < 0 || GlyphRectCount > 3200) {
      std::fprintf(stderr, "%s left GlyphRectCount at %d\n", name, GlyphRectCount);
      std::abort();
    }
  }
  omDraw::ReleaseSmoothFont();
  omDraw::ReleaseFont();
  FrameState.FrameSeconds = 0.0f;
  return 0;
}
