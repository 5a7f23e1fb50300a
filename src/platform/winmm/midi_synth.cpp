/*
 * Plays a parsed song through the engine as one source of the mixer. EnsureSynth opens the engine
 * once, Load hands the song to a single process-wide sequencer and adds it to the mix, and the
 * mixer then pulls audio through Render. Render sends the events that are due, synthesizes up to
 * the next one and repeats, so events start on their own frame and not at block borders. Commands
 * and Render share the sequencer's fields under the mixer's lock; ended_ is atomic so that
 * TakeEnded can collect it without the lock.
 */
#include "winmm/midi_synth.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "audio/audio.h"
#include "winmm/midi_engine.h"

namespace plat::midi {
namespace {

constexpr uint32_t SynthRate = engine::Rate;

class Sequencer final : public audio::Source {
 public:
  // Everything below runs with the mixer locked.
  void Render(std::span<int32_t> mix, uint32_t frames, uint32_t rate) override {
    if (!song_) return;
    // played_ counts frames of the old rate, so the elapsed time is folded into baseUs_ before the
    // rate changes. Otherwise the old frames would be converted at the new rate and the position
    // would jump.
    if (rate != rate_) {
      baseUs_ = CurrentUs();
      played_ = 0;
      rate_ = rate;
    }
    uint32_t done = 0;
    while (done < frames) {
      uint32_t n = frames - done;
      if (playing_) {
        const uint64_t now = CurrentUs();
        const auto& events = song_->events;
        while (next_ < events.size() && events[next_].timeUs <= now) Dispatch(events[next_++]);
        if (next_ >= events.size() && now >= song_->lengthUs) {
          // The rest of the block is still rendered, so released notes ring out, but played_ no
          // longer grows and the position stays at the end.
          playing_ = false;
          ended_.store(true, std::memory_order_release);
        } else {
          const uint64_t target = next_ < events.size() ? std::min(events[next_].timeUs, song_->lengthUs)
                                                        : song_->lengthUs;
          // Rounded up so that the event is due on the next pass: 1010 us at 48000 Hz is 48.48
          // frames and gives 49. The lower bound of 1 keeps the loop moving.
          const uint64_t untilFrames = ((target - now) * rate + 999999) / 1000000;
          n = static_cast<uint32_t>(std::clamp<uint64_t>(untilFrames, 1, frames - done));
        }
      }
      if (audible_) {
        Synthesize(mix.subspan(2 * done, 2 * n), n, rate);
      } else {
        // Stopped: the synthesizer runs on (its reverb dies away) but is not heard.
        std::fill_n(discard_, 2 * n, 0);
        Synthesize(std::span(discard_, 2 * n), n, rate);
      }
      if (playing_) played_ += n;
      done += n;
    }
  }

  std::shared_ptr<const Song> song_;
  size_t next_ = 0;
  bool playing_ = false;
  bool audible_ = true;
  uint64_t baseUs_ = 0;
  uint64_t played_ = 0;  // frames at rate_ since baseUs_
  uint32_t rate_ = SynthRate;
  std::atomic<bool> ended_{false};

  uint64_t CurrentUs() const { return baseUs_ + played_ * 1000000 / rate_; }

  // Events before the target are passed over without being sent; one exactly at the target still
  // plays.
  void Seek(uint64_t us) {
    baseUs_ = us;
    played_ = 0;
    next_ = 0;
    if (song_)
      while (next_ < song_->events.size() && song_->events[next_].timeUs < us) ++next_;
  }

 private:
  void Dispatch(const Event& e) {
    const int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80: engine::NoteOff(channel, e.data1); break;
      case 0x90:
        if (e.data2) engine::NoteOn(channel, e.data1, e.data2);
        else engine::NoteOff(channel, e.data1);
        break;
      case 0xA0: engine::KeyPressure(channel, e.data1, e.data2); break;
      case 0xB0: engine::ControlChange(channel, e.data1, e.data2); break;
      case 0xC0: engine::ProgramChange(channel, e.data1); break;
      case 0xD0: engine::ChannelPressure(channel, e.data1); break;
      // The two 7-bit halves make a 14-bit value, low half first: data1 0 and data2 64 give 8192,
      // the centre.
      case 0xE0: engine::PitchBend(channel, e.data1 | (e.data2 << 7)); break;
      case 0xF0:
        if (e.sysexLength > 0 && e.sysexOffset + static_cast<uint64_t>(e.sysexLength) <= song_->sysex.size())
          engine::Sysex(song_->sysex.data() + e.sysexOffset, e.sysexLength);
        break;
      default: break;
    }
  }

  // The synthesizer runs at its own rate; other output rates are interpolated.
  void Synthesize(std::span<int32_t> mix, uint32_t frames, uint32_t rate) {
    if (rate == SynthRate) {
      for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min<uint32_t>(frames - done, Block);
        engine::Write(block_, n);
        for (uint32_t i = 0; i < 2 * n; ++i) mix[2 * done + i] += block_[i];
        done += n;
      }
      return;
    }
    // Engine frames used per output frame: 2.0 at half the engine's rate, 0.5 at twice. phase_ is
    // the place between previous_ and current_, and it lasts across calls with the unread part of
    // block_, so consecutive blocks join without a gap.
    const double step = static_cast<double>(SynthRate) / rate;
    for (uint32_t i = 0; i < frames; ++i) {
      while (phase_ >= 1.0) {
        previous_[0] = current_[0];
        previous_[1] = current_[1];
        if (pending_ == filled_) {
          engine::Write(block_, Block);
          pending_ = 0;
          filled_ = Block;
        }
        current_[0] = block_[2 * pending_];
        current_[1] = block_[2 * pending_ + 1];
        ++pending_;
        phase_ -= 1.0;
      }
      for (int c = 0; c < 2; ++c)
        mix[2 * i + c] += static_cast<int32_t>(previous_[c] + (current_[c] - previous_[c]) * phase_);
      phase_ += step;
    }
  }

  static constexpr uint32_t Block = 256;
  int32_t discard_[2 * audio::Mixer::BlockFrames] = {};
  int16_t block_[2 * Block] = {};
  uint32_t pending_ = 0, filled_ = 0;
  double phase_ = 1.0;
  int32_t previous_[2] = {0, 0}, current_[2] = {0, 0};
};

struct Synth {
  bool open = false;
  Sequencer sequencer;
  bool inMix = false;
};
Synth& State() {
  static Synth state;
  return state;
}

bool Exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string SoundFontPath() {
  if (const char* env = std::getenv("OM_SOUNDFONT"); env && *env) return env;
  return engine::DefaultSoundFont();
}

bool EnsureSynth(std::string& why) {
  Synth& s = State();
  if (s.open) return true;
  if (!engine::Available(why)) return false;
  const std::string font = SoundFontPath();
  if (!Exists(font)) {
    why = "no SoundFont at " + font + " (set OM_SOUNDFONT)";
    return false;
  }
  // open is set only after success, so a failed call can be tried again later.
  if (!engine::Open(font, why)) return false;
  s.open = true;
  return true;
}

void Load(std::shared_ptr<const Song> song) {
  Synth& s = State();
  if (!s.open) return;
  {
    std::lock_guard lock(audio::TheMixer().Mutex());
    // Clears the programs and controllers the previous song left, before the new one can send its
    // own.
    engine::SystemReset();
    s.sequencer.song_ = std::move(song);
    s.sequencer.playing_ = false;
    s.sequencer.audible_ = true;
    s.sequencer.Seek(0);
    s.sequencer.ended_ = false;
  }
  // A second Load without Unload only swaps the song; the sequencer is not added twice.
  if (!s.inMix) {
    audio::TheMixer().AddSource(&s.sequencer);
    s.inMix = true;
  }
}

void Unload() {
  Synth& s = State();
  if (s.inMix) {
    audio::TheMixer().RemoveSource(&s.sequencer);
    s.inMix = false;
  }
  if (!s.open) return;
  std::lock_guard lock(audio::TheMixer().Mutex());
  engine::AllSoundsOff();
  s.sequencer.song_.reset();
  s.sequencer.playing_ = false;
  s.sequencer.ended_ = false;
}

// Continues from the current position. After the end a SeekUs must come first, or the next Render
// reports the end again at once.
void Play() {
  Synth& s = State();
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  if (!s.sequencer.song_) return;
  s.sequencer.ended_ = false;
  s.sequencer.playing_ = true;
  s.sequencer.audible_ = true;
}

void Stop() {
  Synth& s = State();
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  s.sequencer.playing_ = false;
  s.sequencer.audible_ = false;
  if (s.open) engine::AllSoundsOff();
}

// Leaves the song stopped, so Play has to follow. The target is limited to the song's length.
void SeekUs(uint64_t us) {
  Synth& s = State();
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  s.sequencer.playing_ = false;
  // Notes still held at the end are released, so a piece that starts again does not pile them up.
  if (s.open) engine::AllNotesOff();
  s.sequencer.Seek(s.sequencer.song_ ? std::min(us, s.sequencer.song_->lengthUs) : 0);
}

bool IsPlaying() {
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  return State().sequencer.playing_;
}

uint64_t PositionUs() {
  audio::Sync();
  std::lock_guard lock(audio::TheMixer().Mutex());
  return State().sequencer.CurrentUs();
}

// The exchange reads and clears the flag in one step, so one ending is reported once.
bool TakeEnded() { return State().sequencer.ended_.exchange(false, std::memory_order_acq_rel); }

}  // namespace plat::midi
