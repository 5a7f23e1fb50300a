// A build without the synthesizer (a Windows build whose libraries lack
// FluidSynth): opening a song fails with the reason, as when no SoundFont is
// found, and the program carries on without music.
#include "winmm/midi_engine.h"

#include <algorithm>

namespace plat::midi::engine {

std::string DefaultSoundFont() { return {}; }

bool Available(std::string& why) {
  why = "this build has no MIDI synthesizer (FluidSynth was not part of it)";
  return false;
}

bool Open(const std::string&, std::string& why) { return Available(why); }
void NoteOn(int, int, int) {}
void NoteOff(int, int) {}
void KeyPressure(int, int, int) {}
void ControlChange(int, int, int) {}
void ProgramChange(int, int) {}
void ChannelPressure(int, int) {}
void PitchBend(int, int) {}
void Sysex(const char*, uint32_t) {}
void SystemReset() {}
void AllSoundsOff() {}
void AllNotesOff() {}
void Write(int16_t* out, uint32_t frames) { std::fill_n(out, 2 * frames, int16_t{0}); }

}  // namespace plat::midi::engine
