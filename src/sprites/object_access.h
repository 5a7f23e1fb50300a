// Safe access to drawing objects for the framework's own code: a number
// outside the table or an entry without a surface gives null.
#pragma once
#include "om/sprites.h"

namespace sprites {

inline win::IDirectDrawSurface* SurfaceOf(int32_t object) {
  if (object < 0 || object >= DrawObjectCount) return nullptr;
  return DrawObjectTable[object].surface;
}

// Surface capabilities of a memory kind: 2 lets the display place it, others ask for system memory.
win::DWORD CapsOfKind(int32_t kind);
// A new off-screen surface, null when the display refuses.
win::IDirectDrawSurface* NewSurface(int32_t width, int32_t height, int32_t kind);
// Applies KeySetting to a new object's surface and records the colour in colorKey.
void ApplyKeySetting(DrawObject& object);

}  // namespace sprites
