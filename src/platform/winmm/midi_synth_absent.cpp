// A build without the synthesizer (a Windows build whose libraries lack
// FluidSynth): opening a song fails with the reason, as when no SoundFont is
// found, and the program carries on without music.
#include <cstdlib>

#include "winmm/midi_synth.h"

namespace plat::midi {

std::string SoundFontPath() {
  if (const char* env = std::getenv("OM_SOUNDFONT"); env && *env) return env;
  return {};
}

bool EnsureSynth(std::string& why) {
  why = "this build has no MIDI synthesizer (FluidSynth was not part of it)";
  return false;
}

void Load(std::shared_ptr<const Song>) {}
void Unload() {}
void Play() {}
void Stop() {}
void SeekUs(uint64_t) {}
bool IsPlaying() { return false; }
uint64_t PositionUs() { return 0; }
bool TakeEnded() { return false; }

}  // namespace plat::midi
