// omDraw sprites: the drawing object table, loaders, blits, clipping and fills.
#pragma once
#include <cstdint>

#include "win/types.h"

// Blits and pixel effects stay inside it; right and bottom exclusive.
extern win::RECT ClipRect;

namespace omDraw {

void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ReleaseAll();

}  // namespace omDraw
