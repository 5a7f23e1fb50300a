// The MIDI sequencer: a song's events played into FluidSynth at their sample
// times, rendered into the layer's mixer. Commands come from the main thread
// and take the mixer's lock briefly; the end of the song is noticed on the
// audio thread and collected by the main thread (TakeEnded).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "winmm/midi_file.h"

namespace plat::midi {

// Loads the synthesizer and its SoundFont on first use (OM_SOUNDFONT, or the
// system's General MIDI SoundFont). False with a reason when it cannot.
bool EnsureSynth(std::string& why);
std::string SoundFontPath();

// Takes the song and joins the mix, stopped at its start.
void Load(std::shared_ptr<const Song> song);
// Stops, silences and leaves the mix.
void Unload();
void Play();
// Stops where it is; sounding notes are cut at once.
void Stop();
void SeekUs(uint64_t us);
bool IsPlaying();
uint64_t PositionUs();
// True once after the song played to the end of its last event.
bool TakeEnded();

}  // namespace plat::midi
