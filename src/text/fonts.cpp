#include "om/text.h"

namespace omDraw {

void FreeFontDescriptor() {}

}  // namespace omDraw
