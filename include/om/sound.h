// omSound: the sound device, sound objects, sound packs and streaming.
#pragma once
#include <cstdint>

namespace omSound {

void Release();
void Beep();

}  // namespace omSound
