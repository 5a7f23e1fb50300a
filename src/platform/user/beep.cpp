// MessageBeep: a short tone through the audio output while it is open, the
// terminal bell when there is none.
#include <unistd.h>

#include <cstdio>

#include "audio/audio.h"
#include "win/user.h"

namespace plat::beep {
namespace {
int32_t Count = 0;

struct BeepVoice {
  audio::Voice voice;
  bool registered = false;
};
BeepVoice& Tone() {
  static BeepVoice tone;
  return tone;
}

bool PlayTone() {
  if (!audio::IsOpen()) return false;
  BeepVoice& tone = Tone();
  if (!tone.registered) {
    audio::MakeTone(tone.voice, 880, 120);
    audio::TheMixer().AddVoice(&tone.voice);
    tone.registered = true;
  }
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  tone.voice.position = 0;
  tone.voice.playing = true;
  return true;
}

}  // namespace
int32_t Beeps() { return Count; }
void Reset() { Count = 0; }
}  // namespace plat::beep

namespace win {

BOOL MessageBeep(UINT) {
  ++plat::beep::Count;
  if (!plat::beep::PlayTone() && isatty(STDERR_FILENO)) std::fputc('\a', stderr);
  return TRUE;
}

}  // namespace win
