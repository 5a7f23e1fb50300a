// The browser build has no FluidSynth (it needs glib, which is not built for the
// browser): MIDI music reports that it cannot start, through MCI's normal error.
#include "winmm/midi_synth.h"

namespace plat::midi {

bool EnsureSynth(std::string& why) {
  why = "MIDI music is not available in this browser build (no synthesizer)";
  return false;
}
std::string SoundFontPath() { return {}; }
void Load(std::shared_ptr<const Song>) {}
void Unload() {}
void Play() {}
void Stop() {}
void SeekUs(uint64_t) {}
bool IsPlaying() { return false; }
uint64_t PositionUs() { return 0; }
bool TakeEnded() { return false; }

}  // namespace plat::midi
