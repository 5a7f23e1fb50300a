// Standard MIDI Files (formats 0, 1 and 2, also inside a RIFF RMID wrapper)
// read into one time-ordered list of channel and SysEx events. The file is
// untrusted: lengths are checked against what it holds, a damaged track keeps
// the events parsed before the damage, illegal status bytes are skipped.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat::midi {

struct Event {
  uint64_t timeUs = 0;
  uint8_t status = 0;  // 0x80..0xEF channel messages, 0xF0 SysEx
  uint8_t data1 = 0, data2 = 0;
  uint32_t sysexOffset = 0, sysexLength = 0;  // into Song::sysex (without F0 and the closing F7)
};

struct Song {
  uint16_t format = 0;
  uint16_t tracks = 0;   // track chunks read
  uint32_t notes = 0;    // note-on events with a velocity
  uint64_t lengthUs = 0; // the end of the last track (its End-of-Track event)
  std::vector<Event> events;
  std::vector<char> sysex;
};

// False with a reason when the bytes are not a Standard MIDI File.
bool Parse(std::span<const uint8_t> bytes, Song& song, std::string& why);

}  // namespace plat::midi
