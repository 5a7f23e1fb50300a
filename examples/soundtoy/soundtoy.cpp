// soundtoy: sound objects with mix copies, echo and echo sweep, pan, volume and
// frequency, a sound pack with a streamed entry, and a looping MIDI piece.
// Every sound is made by the program at start (tones and a short melody), next
// to the executable in soundtoy-data/.
//
// Keys: 1 tone  2 blip  3 chord  E echo  S echo sweep  M melody (from the pack)
//       Left/Right pan  Up/Down volume  PageUp/PageDown frequency  Home reset
//       L stream on/off  P pause the stream  T music on/off  B beep  Esc quit
// Without keys (or --headless) a short demonstration plays by itself.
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

// The sounds are written next to the executable, where the framework looks for them.
void MakeSounds() {
  const std::filesystem::path base = std::filesystem::read_symlink("/proc/self/exe").parent_path() / Dir;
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

std::string In(const char* name) { return std::string(Dir) + "\\" + name; }

bool Pressed(uint32_t key) {
  static KeyState states[256] = {};
  omSystem::UpdateKeyState(key, &states[key & 0xFF]);
  return states[key & 0xFF] == 1;
}

void ToggleStream() {
  if (Toy.stream < 0) return;
  Toy.streaming = !Toy.streaming;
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

// The window shows what the keys do.
void DrawKeys() {
  static const char* const Lines[] = {
      "soundtoy",
      "",
      "1 2 3       tone, blip, chord (each press takes the next mix copy)",
      "E           the tone with an echo",
      "S           the blip with an echo sweeping left and right",
      "M           a melody from the sound pack",
      "arrows      the melody's pan (left/right) and volume (up/down)",
      "PgUp PgDn   the melody's frequency; Home resets it all",
      "L           the drone streamed from the pack, looping",
      "P           pause or continue the drone",
      "T           the MIDI piece on or off",
      "B           the beep",
      "Esc         quit",
  };
  omDraw::ClearScreen();
  omDraw::SelectFont(1, 16, 0, 0, 0, 0);
  omDraw::SetTextColors(0x00FFFFFF, 0, 1);
  int32_t y = 40;
  for (const char* line : Lines) {
    omDraw::DrawString(40, y, line);
    y += 24;
  }
  omDraw::SetTextColors(SoundDevice.SoundEnabled ? 0x0080FF80 : 0x008080FF, 0, 1);
  omDraw::DrawString(40, y + 12, SoundDevice.SoundEnabled ? "sound on" : "sound off (no device)");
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
  if (Pressed('1')) omSound::Play(Toy.tone, -1);
  if (Pressed('2')) omSound::Play(Toy.blip, -1);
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
  DrawKeys();
  omDraw::Present();
}
