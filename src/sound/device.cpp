#include "om/sound.h"

#include "win/user.h"

namespace omSound {

void Release() {}
void Beep() { win::MessageBeep(0xFFFFFFFF); }

}  // namespace omSound
