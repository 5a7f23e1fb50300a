// The browser: FluidSynth's own browser build (the npm package js-synthesizer's
// libfluidsynth, a separate WebAssembly module the page loads as OmFluid, see
// web/fluidsynth.js.in), called synchronously from the mixer as the desktop
// calls the linked library. A page without it, or one where it did not start,
// reports that through MCI's normal error and the program plays on without music.
#include <emscripten.h>

#include <cstdlib>

#include "winmm/midi_engine.h"

namespace plat::midi::engine {
namespace {

// 0 ready, 1 the page has no synthesizer, 2 it is still starting, 3 it failed to start.
EM_JS(int, om_fluid_state, (), {
  if (typeof OmFluid === 'undefined') return 1;
  return OmFluid.omState === 'ready' ? 0 : OmFluid.omState === 'loading' ? 2 : 3;
});

// 0 started, 1 no settings or synthesizer, 2 the SoundFont did not load.
EM_JS(int, om_fluid_open, (const char* font, int rate), {
  var F = OmFluid;
  var bytes;
  try { bytes = FS.readFile(UTF8ToString(font)); } catch (e) { return 2; }
  var settings = F._new_fluid_settings();
  if (!settings) return 1;
  F.ccall('fluid_settings_setnum', 'number', ['number', 'string', 'number'], [settings, 'synth.sample-rate', rate]);
  F.ccall('fluid_settings_setint', 'number', ['number', 'string', 'number'], [settings, 'synth.cpu-cores', 1]);
  F.ccall('fluid_settings_setnum', 'number', ['number', 'string', 'number'], [settings, 'synth.gain', 0.6]);
  F.ccall('fluid_settings_setint', 'number', ['number', 'string', 'number'], [settings, 'synth.threadsafe-api', 0]);
  for (var level = 2; level <= 4; ++level) F._fluid_set_log_function(level, 0, 0);  // warnings, info, debug
  var synth = F._new_fluid_synth(settings);
  if (!synth) return 1;
  // Its samples are read at load: the copy in its file system goes straight after.
  F.FS.writeFile('/soundfont.sf2', bytes);
  var id = F.ccall('fluid_synth_sfload', 'number', ['number', 'string', 'number'], [synth, '/soundfont.sf2', 1]);
  F.FS.unlink('/soundfont.sf2');
  if (id < 0) { F._delete_fluid_synth(synth); return 2; }
  F.omSynth = synth;
  F.omBlock = F._malloc(2 * 2 * 256);
  return 0;
});

EM_JS(void, om_fluid_message, (int kind, int channel, int a, int b), {
  var F = OmFluid, s = F.omSynth;
  switch (kind) {
    case 0: F._fluid_synth_noteon(s, channel, a, b); break;
    case 1: F._fluid_synth_noteoff(s, channel, a); break;
    case 2: F._fluid_synth_key_pressure(s, channel, a, b); break;
    case 3: F._fluid_synth_cc(s, channel, a, b); break;
    case 4: F._fluid_synth_program_change(s, channel, a); break;
    case 5: F._fluid_synth_channel_pressure(s, channel, a); break;
    case 6: F._fluid_synth_pitch_bend(s, channel, a); break;
    case 7: F._fluid_synth_system_reset(s); break;
    case 8: F._fluid_synth_all_sounds_off(s, -1); break;
    case 9: F._fluid_synth_all_notes_off(s, -1); break;
  }
});

EM_JS(void, om_fluid_sysex, (const char* data, int length), {
  var F = OmFluid, at = F._malloc(length);
  if (!at) return;
  F.omHeapU8().set(HEAPU8.subarray(data, data + length), at);
  F._fluid_synth_sysex(F.omSynth, at, length, 0, 0, 0, 0);
  F._free(at);
});

EM_JS(void, om_fluid_write, (int16_t* out, int frames), {
  var F = OmFluid;
  F._fluid_synth_write_s16(F.omSynth, frames, F.omBlock, 0, 2, F.omBlock, 1, 2);
  HEAP16.set(F.omHeap16().subarray(F.omBlock >> 1, (F.omBlock >> 1) + 2 * frames), out >> 1);
});

bool Started = false;
void Message(int kind, int channel, int a = 0, int b = 0) {
  if (Started) om_fluid_message(kind, channel, a, b);
}

}  // namespace

std::string DefaultSoundFont() { return "/soundfont/default.sf2"; }

bool Available(std::string& why) {
  switch (om_fluid_state()) {
    case 0: return true;
    case 1: why = "this page has no MIDI synthesizer"; return false;
    case 2: why = "the page's MIDI synthesizer has not started yet"; return false;
    default: why = "the page's MIDI synthesizer could not start in this browser"; return false;
  }
}

bool Open(const std::string& soundFont, std::string& why) {
  if (Started) return true;
  switch (om_fluid_open(soundFont.c_str(), static_cast<int>(Rate))) {
    case 0: Started = true; return true;
    case 1: why = "cannot make the synthesizer"; return false;
    default: why = "cannot load the SoundFont " + soundFont; return false;
  }
}

void NoteOn(int channel, int key, int velocity) { Message(0, channel, key, velocity); }
void NoteOff(int channel, int key) { Message(1, channel, key); }
void KeyPressure(int channel, int key, int value) { Message(2, channel, key, value); }
void ControlChange(int channel, int control, int value) { Message(3, channel, control, value); }
void ProgramChange(int channel, int program) { Message(4, channel, program); }
void ChannelPressure(int channel, int value) { Message(5, channel, value); }
void PitchBend(int channel, int value) { Message(6, channel, value); }
void SystemReset() { Message(7, 0); }
void AllSoundsOff() { Message(8, 0); }
void AllNotesOff() { Message(9, 0); }
void Sysex(const char* data, uint32_t length) {
  if (Started && length > 0) om_fluid_sysex(data, static_cast<int>(length));
}
void Write(int16_t* out, uint32_t frames) {
  if (Started && frames > 0 && frames <= 256) om_fluid_write(out, static_cast<int>(frames));
}

}  // namespace plat::midi::engine
