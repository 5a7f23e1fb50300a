#include "om/sprites.h"

win::RECT ClipRect{};

namespace omDraw {

void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) { ClipRect = {left, top, right, bottom}; }
void ReleaseAll() {}

}  // namespace omDraw
