#include "om/effects.h"

int32_t WipeState = 0;
win::RECT WipeRect{};
