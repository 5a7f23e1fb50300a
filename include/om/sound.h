// omSound: the sound device, sound objects, sound packs and streaming.
#pragma once
#include <cstdint>

namespace omSound {

int32_t Init();  // 1 when sound is available, 0 when not
// Empties all 70 entries of the sound object table (the screen set-up's reset).
void ClearObjects();
void Release();
void Beep();

}  // namespace omSound
