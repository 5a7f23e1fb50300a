// omDraw pixel effects: effect tables and the software effects.
#pragma once
#include <cstdint>

#include "win/types.h"

// Clip wipe: 0 idle, 1 opening, 2 closing, -1 closed; WipeRect is the rectangle to come back to.
extern int32_t WipeState;
extern win::RECT WipeRect;
