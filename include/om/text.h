// omDraw text: fonts, text output, debug text.
#pragma once
#include <cstdint>

namespace omDraw {

void FreeFontDescriptor();

}  // namespace omDraw
