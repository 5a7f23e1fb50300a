// soundtoy: sound objects with mix copies, echo and echo sweep, pan, volume and
// frequency, a sound pack with a streamed entry, and a looping MIDI piece.
// Every sound is made by the program at start (tones and a short melody), next
// to the executable in soundtoy-data/.
//
// Keys: 1 tone  2 blip  3 chord  E echo  S echo sweep  M melody (from the pack)
//       Left/Right pan  Up/Down volume  PageUp/PageDown frequency  Home reset
//       L stream on/off  P pause the stream  T music on/off  B beep  Esc quit
// Without keys (or --headless) a short demonstration plays by itself.
// The window shows the state: the copies that sound, the melody's settings as
// bars, the drone's position and loop point, MIDI, and a meter of the mix.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "om/om.h"
#include "tune.h"

namespace {

constexpr uint32_t Rate = 22050;
const char* const Dir = "soundtoy-data";

struct Sounds {
  int32_t tone = -1, blip = -1, chord = -1, melody = -1, stream = -1;
  bool streaming = false, music = false;
  bool streamLooped = false;  // the stream has gone back to its loop point since it started
  uint32_t lastConsumed = 0;
  int32_t frame = 0;
};
Sounds Toy;

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v));
  s.push_back(static_cast<char>(v >> 8));
}

std::string Wav(uint16_t channels, uint16_t bits, const std::vector<int16_t>& samples) {
  std::string data;
  for (int16_t v : samples) {
    if (bits == 8) data.push_back(static_cast<char>((v >> 8) + 128));
    else Put16(data, static_cast<uint16_t>(v));
  }
  std::string s = "RIFF";
  Put32(s, static_cast<uint32_t>(36 + data.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, channels);
  Put32(s, Rate);
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  Put32(s, Rate * align);
  Put16(s, align);
  Put16(s, bits);
  s += "data";
  Put32(s, static_cast<uint32_t>(data.size()));
  return s + data;
}

// Sine partials with a short attack and an exponential decay.
std::vector<int16_t> Note(std::vector<double> hz, double seconds, double decay, double level = 0.5) {
  const size_t n = static_cast<size_t>(seconds * Rate);
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / Rate;
    double v = 0;
    for (size_t k = 0; k < hz.size(); ++k) v += std::sin(2 * std::numbers::pi * hz[k] * t) / (k + 1.0);
    const double env = std::min(1.0, t * 200) * std::exp(-t * decay) * std::min(1.0, (seconds - t) * 50);
    out[i] = static_cast<int16_t>(std::lround(32767 * level * env * v / hz.size()));
  }
  return out;
}

std::vector<int16_t> Join(const std::vector<std::vector<int16_t>>& parts) {
  std::vector<int16_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<int16_t> Stereo(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
    out.push_back(left[i]);
    out.push_back(right[i]);
  }
  return out;
}

// A slowly moving drone of twelve seconds: long enough to be streamed.
std::vector<int16_t> Drone() {
  const size_t n = 12 * Rate;
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / Rate;
    const double sweep = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 12.0);
    const double v = std::sin(2 * std::numbers::pi * 110 * t) + 0.5 * std::sin(2 * std::numbers::pi * (165 + 5 * sweep) * t) +
                     0.25 * std::sin(2 * std::numbers::pi * 220 * t) * sweep;
    out[i] = static_cast<int16_t>(std::lround(6000 * v));
  }
  return out;
}

// Written aside and renamed, so another soundtoy starting at the same time never reads half a file.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path aside = path.string() + ".part" + std::to_string(::getpid());
  {
    std::ofstream f(aside, std::ios::binary);
    f << bytes;
  }
  std::error_code ec;
  std::filesystem::rename(aside, path, ec);
}

// The program's folder as a path for the C++ library: Linux names the running
// program in /proc (any name, as the host spells it); elsewhere (Windows) the
// framework's own directory, whose separators the library takes as they are.
std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
  return std::filesystem::path(ExeDirectory(0));
}

// The sounds are written next to the executable, where the framework looks for them.
void MakeSounds() {
  const std::filesystem::path base = ProgramFolder() / Dir;
  std::filesystem::create_directories(base / "pack");
  WriteFile(base / "tone.wav", Wav(1, 16, Note({440, 880, 1320}, 0.4, 6)));
  WriteFile(base / "blip.wav", Wav(1, 8, Note({1760}, 0.08, 20, 0.4)));
  WriteFile(base / "chord.wav", Wav(2, 16, Stereo(Note({261.6, 329.6}, 1.0, 3), Note({392.0, 523.3}, 1.0, 3))));
  WriteFile(base / "pack" / "melody.wav",
            Wav(1, 16, Join({Note({523.3}, 0.2, 8), Note({587.3}, 0.2, 8), Note({659.3}, 0.2, 8),
                             Note({784.0}, 0.4, 5), Note({659.3}, 0.2, 8), Note({784.0}, 0.6, 4)})));
  WriteFile(base / "pack" / "drone.wav", Wav(1, 16, Drone()));
  WriteFile(base / "tune.mid", soundtoy::Tune());
}

// An echo leaves each copy it played at that repeat's volume and pan: the
// framework keeps every copy's settings until they are set again, and only a
// play that starts an echo resets them. A plain press therefore resets the
// copy it is about to take, or it would sound 18 to 24 dB down, off to one side.
void PlayPlain(int32_t object) {
  omSound::ResetVolume(object, -2);
  omSound::CenterPan(object, -2);
  omSound::Play(object, -1);
}

std::string In(const char* name) { return std::string(Dir) + "\\" + name; }

bool Pressed(uint32_t key) {
  static KeyState states[256] = {};
  omSystem::UpdateKeyState(key, &states[key & 0xFF]);
  return states[key & 0xFF] == 1;
}

void ToggleStream() {
  if (Toy.stream < 0) return;
  Toy.streaming = !Toy.streaming;
  Toy.streamLooped = false;
  Toy.lastConsumed = 0;
  if (Toy.streaming) omSound::PlayLoop(Toy.stream, -1);
  else omSound::Stop(Toy.stream, -1);
}

void ToggleMusic() {
  Toy.music = !Toy.music;
  if (Toy.music) {
    if (omSound::PlayMidi(In("tune.mid").c_str(), 1) != 0) std::fprintf(stderr, "soundtoy: no MIDI music\n");
  } else {
    omSound::StopMidi();
  }
}

// The demonstration: what the keys do, played by itself in the first seconds.
void Demo(int32_t frame) {
  switch (frame) {
    case 1: ToggleMusic(); break;
    case 20: omSound::Play(Toy.tone, -1); break;
    case 40: omSound::PanLeft(Toy.blip, -1); omSound::Play(Toy.blip, -1); break;
    case 50: omSound::PanRight(Toy.blip, -1); omSound::Play(Toy.blip, -1); break;
    case 70: omSound::Play(Toy.chord, -1); break;
    case 120: omSound::Play(Toy.tone, -2); break;  // echo
    case 200: omSound::Play(Toy.melody, -1); break;
    case 260: ToggleStream(); break;
    case 300: omSound::CenterPan(Toy.blip, -1); omSound::Play(Toy.blip, -2); break;  // echo sweep
    default: break;
  }
}

}  // namespace

extern const char GameTitle[] = "soundtoy";
extern const char ProgramHelp[] =
    "  (no arguments of its own; a short demonstration plays by itself)\n"
    "  Keys: 1 tone  2 blip  3 chord  E echo  S echo sweep  M melody (from the pack)\n"
    "        Left/Right pan  Up/Down volume  PageUp/PageDown frequency  Home reset\n"
    "        L stream on/off  P pause the stream  T music on/off  B beep  Esc quit\n";

// ---- The window: what is sounding, the melody's settings, the stream, the mix level ----
namespace {

// Where the state panel draws; the soundtoy_state test reads these places.
constexpr int32_t BarLeft = 130, BarWidth = 300, BarHeight = 12;
constexpr int32_t CopyRowTop = 40, CopyRowStep = 26, CopyLeft = 130, CopyStep = 48, CopySize = 16;
constexpr int32_t PanTop = 184, VolumeTop = 204, FrequencyTop = 224, StreamTop = 256, MeterTop = 296;

uint16_t Raw(uint32_t rgb) {
  const ScreenStateRecord& s = ScreenState;
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  return static_cast<uint16_t>(((r * s.RedMax / 255) << s.RedShift) | ((g * s.GreenMax / 255) << s.GreenShift) |
                               ((b * s.BlueMax / 255) << s.BlueShift));
}
constexpr uint32_t BarColour = 0xF8A020, TrackColour = 0x283048, LitColour = 0x40F840, MarkColour = 0xF8F8F8;

bool Sounding(const SoundCopy& c) {
  win::DWORD status = 0;
  return c.buffer && c.buffer->GetStatus(&status) == 0 && (status & win::DSBSTATUS_PLAYING);
}

// A horizontal bar of `fill` pixels (0..BarWidth) on its track.
void Bar(int32_t top, int32_t fill) {
  fill = std::clamp(fill, 0, BarWidth);
  omDraw::FillRect(BarLeft, top, BarLeft + BarWidth, top + BarHeight, Raw(TrackColour));
  if (fill > 0) omDraw::FillRect(BarLeft, top, BarLeft + fill, top + BarHeight, Raw(BarColour));
}
// A bar that grows from the middle, for a signed value of -range..range.
void CentredBar(int32_t top, int32_t value, int32_t range) {
  const int32_t mid = BarLeft + BarWidth / 2;
  const int32_t end = mid + static_cast<int32_t>(static_cast<int64_t>(std::clamp(value, -range, range)) * (BarWidth / 2) / range);
  omDraw::FillRect(BarLeft, top, BarLeft + BarWidth, top + BarHeight, Raw(TrackColour));
  if (end != mid) omDraw::FillRect(std::min(mid, end), top, std::max(mid, end), top + BarHeight, Raw(BarColour));
  omDraw::FillRect(mid, top - 2, mid + 1, top + BarHeight + 2, Raw(MarkColour));
}
void Mark(int32_t top, int32_t at, uint32_t colour) {
  at = std::clamp(at, 0, BarWidth - 2);
  omDraw::FillRect(BarLeft + at, top - 3, BarLeft + at + 2, top + BarHeight + 3, Raw(colour));
}

// The mix level per side, in dB: the samples each sounding copy plays over the
// next 1/60 s, with its volume and pan applied, summed as powers.
struct Level {
  double left = -100, right = -100;
};
Level MixLevel() {
  double power[2] = {0, 0};
  for (const SoundObject& o : SoundObjectTable) {
    if (!o.inUse) continue;
    for (int32_t c = 0; c < o.copyCount; ++c) {
      const SoundCopy& copy = o.copies[c];
      if (!Sounding(copy)) continue;
      win::WAVEFORMATEX format;
      win::DWORD play = 0;
      if (copy.buffer->GetFormat(&format, sizeof format, nullptr) != 0 || copy.buffer->GetCurrentPosition(&play, nullptr) != 0)
        continue;
      const uint32_t channels = std::max<uint32_t>(format.nChannels, 1), bytes = format.wBitsPerSample / 8;
      if (bytes != 1 && bytes != 2) continue;
      const uint32_t frame = channels * bytes, frames = std::max<uint32_t>(format.nSamplesPerSec / 60, 1);
      void* part[2] = {};
      win::DWORD size[2] = {};
      if (copy.buffer->Lock(play - play % frame, frames * frame, &part[0], &size[0], &part[1], &size[1], 0) != 0) continue;
      double sum[2] = {0, 0};
      uint32_t counted = 0;
      for (int p = 0; p < 2; ++p) {
        const auto* at = static_cast<const uint8_t*>(part[p]);
        for (win::DWORD i = 0; at && i + frame <= size[p]; i += frame, ++counted) {
          for (uint32_t ch = 0; ch < channels; ++ch) {
            const uint8_t* v = at + i + ch * bytes;
            const double x = bytes == 1 ? (v[0] - 128) / 128.0 : static_cast<int16_t>(v[0] | v[1] << 8) / 32768.0;
            sum[channels == 1 ? 0 : std::min<uint32_t>(ch, 1)] += x * x;
          }
        }
      }
      copy.buffer->Unlock(part[0], size[0], part[1], size[1]);
      if (!counted) continue;
      if (channels == 1) sum[1] = sum[0];
      const double gain = std::pow(10.0, copy.volume / 2000.0);
      const double toLeft = copy.pan > 0 ? std::pow(10.0, -copy.pan / 2000.0) : 1.0;
      const double toRight = copy.pan < 0 ? std::pow(10.0, copy.pan / 2000.0) : 1.0;
      power[0] += sum[0] / counted * gain * gain * toLeft * toLeft;
      power[1] += sum[1] / counted * gain * gain * toRight * toRight;
    }
  }
  auto dB = [](double p) { return p > 1e-10 ? 10.0 * std::log10(p) : -100.0; };
  return {dB(power[0]), dB(power[1])};
}

// Where the listener is in the streamed entry: the bytes read from the pack less
// what is written to the ring ahead of the play cursor.
uint32_t StreamPlayPosition(const SoundObject& o, uint32_t loopOffset) {
  const SoundStream& s = o.stream;
  if (!s.dataSize || !s.bufferSize) return 0;
  if (s.consumed < Toy.lastConsumed) Toy.streamLooped = true;  // the reading went back to the loop point
  Toy.lastConsumed = s.consumed;
  const uint32_t play = omSound::GetPosition(Toy.stream) % s.bufferSize;
  const uint32_t ahead = (s.writePosition + s.bufferSize - play) % s.bufferSize;
  int64_t at = static_cast<int64_t>(s.consumed) - ahead;
  if (Toy.streamLooped && at < static_cast<int64_t>(loopOffset)) at += s.dataSize - loopOffset;
  return static_cast<uint32_t>(std::clamp<int64_t>(at, 0, s.dataSize));
}

void Text(int32_t x, int32_t y, const std::string& text) { omDraw::DrawString(x, y, text.c_str()); }

template <typename... A>
std::string Print(const char* format, A... a) {
  char line[160];
  std::snprintf(line, sizeof line, format, a...);
  return line;
}

}  // namespace

void DrawState() {
  static const char* const Keys[] = {
      "1 2 3  tone, blip, chord (next mix copy)", "E  the tone with an echo", "S  the blip, echo sweeping",
      "M  melody from the pack", "Left/Right  melody pan", "Up/Down  melody volume",
      "PgUp/PgDn  melody frequency", "Home  reset the melody", "L  drone stream on/off", "P  pause the drone",
      "T  MIDI on/off", "B  beep    Esc  quit",
  };
  struct Row {
    const char* name;
    int32_t object;
  };
  const Row rows[] = {{"tone", Toy.tone}, {"blip", Toy.blip}, {"chord", Toy.chord}, {"melody", Toy.melody},
                      {"drone", Toy.stream}};
  omDraw::ClearScreen();
  // Squares and bars first: the text goes over them through GDI.
  for (int32_t r = 0; r < 5; ++r) {
    if (rows[r].object < 0) continue;
    const SoundObject& o = SoundObjectTable[rows[r].object];
    for (int32_t c = 0; c < o.copyCount; ++c) {
      const int32_t x = CopyLeft + c * CopyStep, y = CopyRowTop + r * CopyRowStep;
      omDraw::FillRect(x, y, x + CopySize, y + CopySize, Raw(Sounding(o.copies[c]) ? LitColour : TrackColour));
    }
  }
  const SoundCopy* melody = Toy.melody >= 0 ? &SoundObjectTable[Toy.melody].copies[0] : nullptr;
  if (melody) {
    CentredBar(PanTop, melody->pan, 10000);
    Bar(VolumeTop, (melody->volume + 6000) * BarWidth / 6000);  // -60..0 dB
    Bar(FrequencyTop, static_cast<int32_t>(static_cast<int64_t>(melody->frequency) * BarWidth / 44100));
  }
  const SoundObject* stream = Toy.stream >= 0 ? &SoundObjectTable[Toy.stream] : nullptr;
  const uint32_t loopOffset = stream && stream->stream.dataSize ? stream->stream.loopPosition - stream->stream.dataStart : 0;
  const uint32_t streamAt = stream && Toy.streaming ? StreamPlayPosition(*stream, loopOffset) : 0;
  if (stream && stream->stream.dataSize) {
    Bar(StreamTop, static_cast<int32_t>(static_cast<int64_t>(streamAt) * BarWidth / stream->stream.dataSize));
    Mark(StreamTop, static_cast<int32_t>(static_cast<int64_t>(loopOffset) * BarWidth / stream->stream.dataSize), MarkColour);
  }
  const Level level = MixLevel();
  Bar(MeterTop, static_cast<int32_t>((level.left + 60) * BarWidth / 60));
  Bar(MeterTop + 18, static_cast<int32_t>((level.right + 60) * BarWidth / 60));

  omDraw::SelectFont(1, 14, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00FFFFFF, 0, 1);
  Text(20, 12, Print("soundtoy   %s", SoundDevice.SoundEnabled ? "sound on" : "sound off (no device)"));
  for (int32_t r = 0; r < 5; ++r) {
    Text(20, CopyRowTop + r * CopyRowStep, rows[r].name);
    if (rows[r].object < 0) continue;
    const SoundObject& o = SoundObjectTable[rows[r].object];
    for (int32_t c = 0; c < o.copyCount; ++c)
      Text(CopyLeft + c * CopyStep + CopySize + 2, CopyRowTop + r * CopyRowStep, Print("%d", o.copies[c].volume / 100));
  }
  Text(CopyLeft + 6 * CopyStep + 8, CopyRowTop, "lit: sounding");
  Text(CopyLeft + 6 * CopyStep + 8, CopyRowTop + 18, "number: volume dB");
  if (melody) {
    Text(20, PanTop - 2, "melody pan");
    Text(BarLeft + BarWidth + 10, PanTop - 2, Print("%+d dB", melody->pan / 100));
    Text(20, VolumeTop - 2, "volume");
    Text(BarLeft + BarWidth + 10, VolumeTop - 2, Print("%d dB", melody->volume / 100));
    Text(20, FrequencyTop - 2, "frequency");
    Text(BarLeft + BarWidth + 10, FrequencyTop - 2, Print("%u Hz", static_cast<unsigned>(melody->frequency)));
  }
  Text(20, StreamTop - 2, Print("drone %s", Toy.streaming ? "on" : "off"));
  if (stream && stream->stream.dataSize) {
    const double perSecond = Rate * 2.0;
    Text(BarLeft + BarWidth + 10, StreamTop - 2,
         Print("%.1f s, loop from %.1f s", streamAt / perSecond, loopOffset / perSecond));
  }
  Text(20, MeterTop - 2, "mix level L");
  Text(20, MeterTop + 16, "mix level R");
  Text(BarLeft + BarWidth + 10, MeterTop + 6, Print("%.0f / %.0f dB", std::max(level.left, -60.0), std::max(level.right, -60.0)));
  Text(20, 336, Print("MIDI %s", MidiState.Open ? "on" : "off"));
  omDraw::SetTextColors(0x00B0B0B0, 0, 1);
  for (int32_t i = 0; i < 12; ++i) Text(20 + (i % 2) * 310, 370 + (i / 2) * 17, Keys[i]);
  omDraw::ReleaseFont();
}

void StartPlay() {
  MakeSounds();
  omDraw::Screen(640, 480, 1);  // also starts the sound device and MIDI
  Toy.tone = omSound::LoadObject(In("tone.wav").c_str(), 6);
  Toy.blip = omSound::LoadObject(In("blip.wav").c_str(), 3);
  Toy.chord = omSound::LoadObject(In("chord.wav").c_str(), 2);
  omSound::BuildPack(In("toy.pak").c_str(), In("pack").c_str(), 1);
  omSound::SetPack(In("toy.pak").c_str());
  Toy.melody = omSound::LoadPack("melody.wav", 2);
  Toy.stream = omSound::LoadStream("drone.wav", 4 * Rate * 2);
  std::printf("soundtoy: sound %s, keys 1 2 3 E S M L P T B, arrows, PageUp/PageDown, Home, Esc\n",
              SoundDevice.SoundEnabled ? "on" : "off (no device)");
  FrameState.CurrentScene = 1;
}

void OnActivate(int32_t) {}

void Scene1Frame() {
  ++Toy.frame;
  Demo(Toy.frame);
  if (Pressed('1')) PlayPlain(Toy.tone);
  if (Pressed('2')) PlayPlain(Toy.blip);
  if (Pressed('3')) omSound::Play(Toy.chord, -1);
  if (Pressed('E')) omSound::Play(Toy.tone, -2);
  if (Pressed('S')) omSound::Play(Toy.blip, -2);
  if (Pressed('M')) omSound::Play(Toy.melody, -1);
  if (Pressed(win::VK_LEFT)) omSound::ChangePan(Toy.melody, -10, -1);
  if (Pressed(win::VK_RIGHT)) omSound::ChangePan(Toy.melody, 10, -1);
  if (Pressed(win::VK_UP)) omSound::ChangeVolume(Toy.melody, 3, -1);
  if (Pressed(win::VK_DOWN)) omSound::ChangeVolume(Toy.melody, -3, -1);
  if (Pressed(win::VK_PRIOR)) omSound::ChangeFrequency(Toy.melody, 20, -1);
  if (Pressed(win::VK_NEXT)) omSound::ChangeFrequency(Toy.melody, -20, -1);
  if (Pressed(win::VK_HOME)) {
    omSound::ResetFrequency(Toy.melody, -1);
    omSound::CenterPan(Toy.melody, -1);
    omSound::ResetVolume(Toy.melody, -1);
  }
  if (Pressed('L')) ToggleStream();
  if (Pressed('P')) omSound::Pause(Toy.stream, -1);
  if (Pressed('T')) ToggleMusic();
  if (Pressed('B')) omSound::Beep();
  // Echo for the tone, a sweeping echo for the blip; both run once per frame.
  omSound::Echo(Toy.tone, 160, 5, 5);
  omSound::EchoSweep(Toy.blip, 120, 8, 3, 20);
  omSound::Streaming();
  DrawState();
  omDraw::Present();
}
