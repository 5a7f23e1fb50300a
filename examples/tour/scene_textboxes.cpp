// Text boxes: text laid out character by character with wrapping, hanging
// punctuation and each decoration (shadow, wider, taller), the smoothed box
// drawn at double size and shrunk, and the typewriter reveal. The main
// parameter is the reveal's speed.
#include <algorithm>

#include "om/om.h"
#include "tour.h"

namespace tour {
namespace {

const char* const Plain = "テキストボックスは一文字ずつ並べ、右端で折り返します。句読点は、行頭に来ない。";
const char* const Smooth = "なめらかな文字：二倍の大きさで描いて縮めます。";
const char* const Typed = "タイプライターのように一文字ずつ現れます。Text appears one character at a time.";

int32_t PreparedCycle = -1;

// The reveal shows the box laid out last, so the decorated boxes and the
// reveal take turns: four seconds of boxes, six of typing.
void Draw(Frame& f) {
  Backdrop();
  static const uint16_t Decorations[] = {0x000, 0x100, 0x200, 0x400, 0x300, 0x700};
  static const char* const Names[] = {"plain", "shadow", "wider", "taller", "shadow + wider", "all three"};
  const int32_t cycle = static_cast<int32_t>(f.t / 10.0f);
  const bool typing = f.t - static_cast<float>(cycle) * 10.0f >= 4.0f;
  const float perCharacter = std::clamp(0.08f - 0.01f * static_cast<float>(f.adjust), 0.0f, 0.3f);
  if (!typing) {
    PreparedCycle = -1;
    const int32_t d = Cycle(f.t, 0.66f, 6);
    const uint16_t flags = static_cast<uint16_t>(Decorations[d] | 4);  // 4 pixels between lines
    omDraw::SelectFont(1, 24, 0, 0, 0, 0);
    omDraw::SetTextColors(0x00F8F8F8, 0x00402010, 1);
    omDraw::DrawTextBox(20, 80, 300, 300, Plain, flags);
    omDraw::ReleaseFont();
    const win::RECT plain = GlyphRectTable[0];
    omDraw::SelectSmoothFont(1, 22);
    omDraw::SetTextColors(0x0040F0F8, 0x00200808, 1);
    omDraw::DrawSmoothTextBox(330, 80, 620, 300, Smooth, flags);
    omDraw::ReleaseSmoothFont();
    const win::RECT smooth = GlyphRectTable[0];
    Label(20, 320, "DrawTextBox");
    Label(330, 320, "DrawSmoothTextBox");
    f.values = Format("decoration: %s", Names[d]);
    f.log = Format("phase=boxes flags=%d box=20,80,300,300 plain=%d,%d,%d,%d smooth=%d,%d,%d,%d", flags,
                   static_cast<int32_t>(plain.left), static_cast<int32_t>(plain.top), static_cast<int32_t>(plain.right),
                   static_cast<int32_t>(plain.bottom), static_cast<int32_t>(smooth.left),
                   static_cast<int32_t>(smooth.top), static_cast<int32_t>(smooth.right),
                   static_cast<int32_t>(smooth.bottom));
    return;
  }
  if (PreparedCycle != cycle) {
    PreparedCycle = cycle;
    omDraw::SelectFont(0, 26, 0, 0, 0, 0);
    omDraw::SetTextColors(0x0080F8F8, 0x00102040, 1);
    omDraw::PrepareTextBox(20, 90, 620, 420, Typed, 0x108);
    omDraw::ReleaseFont();
  }
  const int32_t shown = RevealCount;  // the reveal blits characters 1 .. shown - 1 this frame
  const int32_t done = omDraw::RevealTextBox(perCharacter);
  // The last character shown and the first one still hidden, for the checks.
  const win::RECT last = shown >= 2 && shown - 1 < GlyphRectCount ? GlyphRectTable[shown - 1] : win::RECT{};
  const win::RECT next = shown >= 1 && shown < GlyphRectCount ? GlyphRectTable[shown] : win::RECT{};
  Label(20, 430, "PrepareTextBox + RevealTextBox");
  f.values = Format("reveal: %.2f s a character%s", perCharacter, done ? ", all shown" : "");
  f.log = Format("phase=reveal reveal=%.9g done=%d shown=%d count=%d last=%d,%d,%d,%d next=%d,%d,%d,%d", perCharacter, done,
                 shown, GlyphRectCount, static_cast<int32_t>(last.left), static_cast<int32_t>(last.top),
                 static_cast<int32_t>(last.right), static_cast<int32_t>(last.bottom), static_cast<int32_t>(next.left),
                 static_cast<int32_t>(next.top), static_cast<int32_t>(next.right), static_cast<int32_t>(next.bottom));
}

}  // namespace

extern const Scene TextBoxScene = {"textboxes", "Text boxes", "テキストボックス", Draw};

}  // namespace tour
