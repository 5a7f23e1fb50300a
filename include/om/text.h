// omDraw text: fonts, text output, debug text.
#pragma once
#include <cstdint>

namespace omDraw {

void ListFonts();
void FreeFontDescriptor();

}  // namespace omDraw
