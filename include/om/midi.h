// omSound MIDI music: one piece through the MCI sequencer.
#pragma once
#include <cstdint>

struct MidiStateRecord {
  int32_t Open = 0;
  int32_t Finished = 0;
  int32_t Loop = 0;
};
extern MidiStateRecord MidiState;

namespace omSound {

void InitMidi();
void OnMidiNotify();

}  // namespace omSound
