#include "om/sound.h"

#include "win/user.h"

namespace omSound {

int32_t Init() { return 0; }
void ClearObjects() {}
void Release() {}
void Beep() { win::MessageBeep(0xFFFFFFFF); }

}  // namespace omSound
