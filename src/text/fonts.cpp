#include "om/text.h"

namespace omDraw {

void ListFonts() {}
void FreeFontDescriptor() {}

}  // namespace omDraw
