// The synthesizer under the MIDI sequencer (midi_synth.cpp): FluidSynth's calls
// as the sequencer uses them, answered per host (midi_engine_native.cpp links
// FluidSynth, midi_engine_web.cpp drives the page's FluidSynth module,
// midi_engine_absent.cpp is a build without one). Calls after a failed Open do
// nothing. Every call but Open comes with the mixer locked.
#pragma once
#include <cstdint>
#include <string>

namespace plat::midi::engine {

// The rate the synthesizer renders at; the sequencer interpolates other output rates.
constexpr uint32_t Rate = 44100;

// Where the host's General MIDI SoundFont is when OM_SOUNDFONT names none.
std::string DefaultSoundFont();
// False with a reason when this host has no synthesizer at all.
bool Available(std::string& why);
// Starts the synthesizer with the SoundFont file (there: the caller checked);
// false with a reason when it cannot.
bool Open(const std::string& soundFont, std::string& why);

void NoteOn(int channel, int key, int velocity);
void NoteOff(int channel, int key);
void KeyPressure(int channel, int key, int value);
void ControlChange(int channel, int control, int value);
void ProgramChange(int channel, int program);
void ChannelPressure(int channel, int value);
void PitchBend(int channel, int value);
void Sysex(const char* data, uint32_t length);
void SystemReset();
void AllSoundsOff();
void AllNotesOff();
// Renders frames (at most 256) of interleaved stereo into out.
void Write(int16_t* out, uint32_t frames);

}  // namespace plat::midi::engine
