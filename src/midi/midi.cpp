#include "om/midi.h"

MidiStateRecord MidiState;

namespace omSound {

void OnMidiNotify() {}

}  // namespace omSound
