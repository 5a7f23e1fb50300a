// omSound MIDI music: one piece through the MCI sequencer, under the alias "midi".
#pragma once
#include <cstdint>

struct MidiStateRecord {
  int32_t Open = 0;      // the alias "midi" is open
  int32_t Finished = 0;  // the piece played to its end at least once since it started
  int32_t Loop = 0;      // replay on completion
};
extern MidiStateRecord MidiState;

namespace omSound {

int32_t InitMidi();
// Plays the MIDI file at the program directory + fileName; the MCI error code of the play (0 = started).
int32_t PlayMidi(const char* fileName, int32_t loop);
void OnMidiNotify();
void StopMidi();
void CloseMidi();
void StopMidiLoop();

}  // namespace omSound
