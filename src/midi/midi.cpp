#include "om/midi.h"

MidiStateRecord MidiState;

namespace omSound {

void InitMidi() { MidiState = MidiStateRecord{0, 0, 1}; }
void OnMidiNotify() {}

}  // namespace omSound
