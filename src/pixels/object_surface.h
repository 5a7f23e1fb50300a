// Safe access to a drawing object's surface for the framework's own code: a
// number outside the table or an entry without a surface gives null.
#pragma once
#include <cstdint>

#include "om/sprites.h"

namespace pixels {

inline win::IDirectDrawSurface* SurfaceOf(int32_t object) {
  if (object < 0 || object >= DrawObjectCount) return nullptr;
  return DrawObjectTable[object].surface;
}

}  // namespace pixels
