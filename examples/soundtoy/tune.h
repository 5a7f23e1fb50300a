// The soundtoy's MIDI piece: a four-bar tune with a bass line, written as a
// Standard MIDI File (format 0, 96 ticks per quarter, 140 bpm).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace soundtoy {

// Seven bits go in each byte, collected lowest group first and pushed out in reverse; every byte
// but the last has its high bit set. 192 becomes 0x81 0x40.
inline void Vlq(std::string& s, uint32_t v) {
  char b[5];
  int n = 0;
  b[n++] = static_cast<char>(v & 0x7F);
  while (v >>= 7) b[n++] = static_cast<char>(0x80 | (v & 0x7F));
  while (n) s.push_back(b[--n]);
}

inline std::string Tune() {
  struct N {
    uint32_t at, length;
    uint8_t channel, key;
  };
  std::vector<N> notes;
  const uint8_t melody[] = {72, 74, 76, 79, 76, 74, 72, 67, 69, 72, 74, 76, 74, 72, 71, 72};
  for (uint32_t i = 0; i < 16; ++i) notes.push_back({i * 96, 90, 0, melody[i]});
  const uint8_t bass[] = {48, 43, 45, 41};
  // i / 2 plays each bass key twice, so eight steps of 192 ticks span the melody's 1536.
  for (uint32_t i = 0; i < 8; ++i) notes.push_back({i * 192, 180, 1, bass[(i / 2) % 4]});
  struct E {
    uint32_t at;
    std::string bytes;
  };
  std::vector<E> events;
  for (const N& n : notes) {
    events.push_back({n.at, {static_cast<char>(0x90 | n.channel), static_cast<char>(n.key), 100}});
    events.push_back({n.at + n.length, {static_cast<char>(0x80 | n.channel), static_cast<char>(n.key), 0}});
  }
  // Each event is stored as an unsigned distance from the one before, so both channels' starts and
  // ends must be in time order or it would wrap.
  std::stable_sort(events.begin(), events.end(), [](const E& a, const E& b) { return a.at < b.at; });
  std::string track;
  Vlq(track, 0);
  track += std::string("\xFF\x51\x03\x06\x8A\x1B", 6);  // 428571 us per quarter: 140 bpm
  Vlq(track, 0);
  track += std::string("\xC0\x0B", 2);  // vibraphone
  Vlq(track, 0);
  track += std::string("\xC1\x20", 2);  // acoustic bass
  uint32_t now = 0;
  for (const E& e : events) {
    Vlq(track, e.at - now);
    now = e.at;
    track += e.bytes;
  }
  // The last note ends at 1530, so the end marker waits 6 ticks to fill the fourth bar.
  Vlq(track, 16 * 96 - now);
  track += std::string("\xFF\x2F\x00", 3);
  std::string s = "MThd";
  // Without the explicit length the string would stop at its first zero byte.
  s += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 10);
  s += "MTrk";
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(track.size() >> (8 * i)));
  return s + track;
}

}  // namespace soundtoy
