// The object table's own services for the framework's code: new surfaces and
// their colour keys. Reading an object's surface is pixels::SurfaceOf.
#pragma once
#include "om/sprites.h"
#include "pixels/object_surface.h"

namespace sprites {

// Surface capabilities of a memory kind: 2 lets the display place it, others ask for system memory.
win::DWORD CapsOfKind(int32_t kind);
// A new off-screen surface, null when the display refuses.
win::IDirectDrawSurface* NewSurface(int32_t width, int32_t height, int32_t kind);
// Applies KeySetting to a new object's surface and records the colour in colorKey.
void ApplyKeySetting(DrawObject& object);

}  // namespace sprites
