// FluidSynth linked into the program.
#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "winmm/midi_engine.h"

namespace plat::midi::engine {
namespace {

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
// Declared before Synth so that it is destroyed after it at exit: the synthesizer was made from
// these settings.
std::unique_ptr<fluid_settings_t, SettingsDeleter> Settings;
std::unique_ptr<fluid_synth_t, SynthDeleter> Synth;

// The library's OpenMP worker threads spin beside the one that renders and
// double the cost. The runtime read OMP_NUM_THREADS when it was loaded, before
// main, so each thread that calls into the synthesizer limits itself (unless
// the user chose a number).
bool UserChoseThreads = false;
// The flag is per thread, so each thread does the lookup once and later calls cost only a test.
void LimitOpenMpThreads() {
  thread_local bool limited = false;
  if (limited || UserChoseThreads) return;
  limited = true;
  using SetThreads = void (*)(int);
  // Looked up by name at run time, so the program needs no OpenMP runtime of its own; if none is
  // loaded, nothing is set.
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

}  // namespace

// The fallback path is returned without a test that it exists.
std::string DefaultSoundFont() {
  constexpr const char* Preferred = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  constexpr const char* Fallback = "/usr/share/sounds/sf2/default-GM.sf2";
  struct stat st;
  return stat(Preferred, &st) == 0 ? Preferred : Fallback;
}

bool Available(std::string&) { return true; }

// Once a synthesizer exists, further calls succeed at once and ignore soundFont. Synth is set
// last, so after a failure it stays null and the calls below do nothing.
bool Open(const std::string& soundFont, std::string& why) {
  if (Synth) return true;
  // Must be read before the setenv below, which would make it look as if the user had chosen a
  // number.
  UserChoseThreads = std::getenv("OMP_NUM_THREADS") != nullptr;
  setenv("OMP_NUM_THREADS", "1", 0);  // for programs this one starts
  LimitOpenMpThreads();
  // A null handler silences these three levels; FluidSynth's more serious messages are still
  // logged.
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  Settings.reset(new_fluid_settings());
  if (!Settings) {
    why = "cannot make the synthesizer's settings";
    return false;
  }
  fluid_settings_setnum(Settings.get(), "synth.sample-rate", Rate);
  fluid_settings_setint(Settings.get(), "synth.cpu-cores", 1);
  fluid_settings_setnum(Settings.get(), "synth.gain", 0.6);  // the default 0.2 is too quiet beside effects
  fluid_settings_setint(Settings.get(), "synth.threadsafe-api", 0);  // the mixer's lock serialises the calls
  // Held locally until the SoundFont has loaded, so the early return deletes a synthesizer that
  // has no sounds.
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(Settings.get()));
  if (!synth || fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
    why = "cannot load the SoundFont " + soundFont;
    return false;
  }
  Synth = std::move(synth);
  return true;
}

void NoteOn(int channel, int key, int velocity) { if (Synth) fluid_synth_noteon(Synth.get(), channel, key, velocity); }
void NoteOff(int channel, int key) { if (Synth) fluid_synth_noteoff(Synth.get(), channel, key); }
void KeyPressure(int channel, int key, int value) { if (Synth) fluid_synth_key_pressure(Synth.get(), channel, key, value); }
void ControlChange(int channel, int control, int value) { if (Synth) fluid_synth_cc(Synth.get(), channel, control, value); }
void ProgramChange(int channel, int program) { if (Synth) fluid_synth_program_change(Synth.get(), channel, program); }
void ChannelPressure(int channel, int value) { if (Synth) fluid_synth_channel_pressure(Synth.get(), channel, value); }
void PitchBend(int channel, int value) { if (Synth) fluid_synth_pitch_bend(Synth.get(), channel, value); }
void Sysex(const char* data, uint32_t length) {
  // The null arguments mean that no reply to the message is collected.
  if (Synth) fluid_synth_sysex(Synth.get(), data, static_cast<int>(length), nullptr, nullptr, nullptr, 0);
}
void SystemReset() { if (Synth) fluid_synth_system_reset(Synth.get()); }
// Channel -1 addresses all channels at once.
void AllSoundsOff() { if (Synth) fluid_synth_all_sounds_off(Synth.get(), -1); }
void AllNotesOff() { if (Synth) fluid_synth_all_notes_off(Synth.get(), -1); }

void Write(int16_t* out, uint32_t frames) {
  // Without a synthesizer, out keeps whatever the caller had in it.
  if (!Synth) return;
  // The thread that renders may not be the one that ran Open, and the limit holds per thread.
  LimitOpenMpThreads();
  // Both channels go into the same buffer, left from offset 0 and right from offset 1, each in
  // steps of 2: frame 3 lands in out[6] and out[7]. The buffer therefore needs room for 2 * frames
  // samples.
  fluid_synth_write_s16(Synth.get(), static_cast<int>(frames), out, 0, 2, out, 1, 2);
}

}  // namespace plat::midi::engine
