#include "winmm/midi_file.h"

#include <algorithm>
#include <cstring>

namespace plat::midi {
namespace {

constexpr uint32_t DefaultTempo = 500000;  // microseconds per quarter note (120 bpm)
// Times are held to about twelve days: far beyond any piece, and small enough
// that sample arithmetic on them cannot overflow.
constexpr double LatestUs = static_cast<double>(uint64_t{1} << 40);

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// One track's events in ticks, before the tempo map turns them into time.
struct RawEvent {
  uint64_t tick;
  uint32_t order;  // file order inside the track, for a stable merge
  Event event;
};
struct TempoChange {
  uint64_t tick;
  uint32_t tempo;
};
struct Track {
  std::vector<RawEvent> events;
  std::vector<TempoChange> tempos;
  uint64_t endTick = 0;
};

class Reader {
 public:
  Reader(std::span<const uint8_t> data) : data_(data) {}
  bool More() const { return pos_ < data_.size(); }
  size_t Left() const { return data_.size() - pos_; }
  bool Byte(uint8_t& b) {
    if (!More()) return false;
    b = data_[pos_++];
    return true;
  }
  bool Peek(uint8_t& b) const {
    if (!More()) return false;
    b = data_[pos_];
    return true;
  }
  // Variable-length quantity of at most four bytes.
  bool Vlq(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(b)) return false;
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Skip(uint32_t n) {
    if (n > Left()) return false;
    pos_ += n;
    return true;
  }
  const uint8_t* Here() const { return data_.data() + pos_; }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// Reads one track; stops at End-of-Track, at the end of the chunk, or at damage.
Track ReadTrack(std::span<const uint8_t> chunk, std::vector<char>& sysex) {
  Track track;
  Reader r(chunk);
  uint64_t tick = 0;
  uint8_t running = 0;
  uint32_t order = 0;
  while (r.More()) {
    uint32_t delta;
    if (!r.Vlq(delta)) break;
    tick += delta;
    uint8_t b;
    if (!r.Peek(b)) break;
    uint8_t status;
    if (b & 0x80) {
      status = b;
      r.Skip(1);
    } else {
      if (!running) break;  // data without any status: damaged
      status = running;
    }
    if (status < 0xF0) {
      const bool one = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0;
      uint8_t d1 = 0, d2 = 0;
      if (!r.Byte(d1) || (!one && !r.Byte(d2)) || (d1 & 0x80) || (d2 & 0x80)) break;
      running = status;
      Event e;
      e.status = status;
      e.data1 = d1;
      e.data2 = d2;
      track.events.push_back({tick, order++, e});
      track.endTick = tick;
      continue;
    }
    // Running status is kept across meta and SysEx events: players do, and files rely on it.
    if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!r.Vlq(length) || length > r.Left()) break;
      const uint8_t* body = r.Here();
      r.Skip(length);
      if (status == 0xF0) {
        uint32_t n = length;
        if (n > 0 && body[n - 1] == 0xF7) --n;
        Event e;
        e.status = 0xF0;
        e.sysexOffset = static_cast<uint32_t>(sysex.size());
        e.sysexLength = n;
        sysex.insert(sysex.end(), body, body + n);
        track.events.push_back({tick, order++, e});
      }
      track.endTick = tick;
      continue;
    }
    if (status == 0xFF) {
      uint8_t type;
      uint32_t length;
      if (!r.Byte(type) || !r.Vlq(length) || length > r.Left()) break;
      const uint8_t* body = r.Here();
      r.Skip(length);
      track.endTick = tick;
      if (type == 0x2F) return track;
      if (type == 0x51 && length >= 3) {
        const uint32_t tempo = (body[0] << 16) | (body[1] << 8) | body[2];
        if (tempo > 0) track.tempos.push_back({tick, tempo});
      }
      continue;
    }
    // System common and real-time bytes have no place in a file: skip them and their data.
    const uint32_t dataBytes = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
    if (!r.Skip(dataBytes)) break;
  }
  return track;
}

// Ticks to microseconds through a sorted tempo map. The time at each change is summed
// once, so converting an event costs a search, not a walk over every earlier change.
class TimeMap {
 public:
  TimeMap(std::vector<TempoChange> tempos, double ticksPerQuarter, double ticksPerSecond)
      : tempos_(std::move(tempos)), tpq_(ticksPerQuarter), tps_(ticksPerSecond) {
    std::stable_sort(tempos_.begin(), tempos_.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    startUs_.reserve(tempos_.size());
    double us = 0;
    uint64_t at = 0;
    uint32_t tempo = DefaultTempo;
    for (const TempoChange& t : tempos_) {
      us += static_cast<double>(t.tick - at) * tempo / tpq_;
      startUs_.push_back(us);
      at = t.tick;
      tempo = t.tempo;
    }
  }
  uint64_t Us(uint64_t tick) const {
    if (tps_ > 0) return Held(static_cast<double>(tick) * 1e6 / tps_);
    // The last change before the tick (a change at the tick itself applies from it on).
    const auto next = std::lower_bound(tempos_.begin(), tempos_.end(), tick,
                                       [](const TempoChange& t, uint64_t k) { return t.tick < k; });
    if (next == tempos_.begin()) return Held(static_cast<double>(tick) * DefaultTempo / tpq_);
    const size_t i = static_cast<size_t>(next - tempos_.begin()) - 1;
    return Held(startUs_[i] + static_cast<double>(tick - tempos_[i].tick) * tempos_[i].tempo / tpq_);
  }
  static uint64_t Held(double us) { return static_cast<uint64_t>(std::min(us, LatestUs)); }

 private:
  std::vector<TempoChange> tempos_;
  std::vector<double> startUs_;  // the time at which each change takes effect
  double tpq_, tps_;
};

}  // namespace

bool Parse(std::span<const uint8_t> bytes, Song& song, std::string& why) {
  song = Song{};
  // A RIFF RMID file carries the SMF in its "data" chunk.
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "RMID", 4) == 0) {
    size_t pos = 12;
    std::span<const uint8_t> inner;
    while (pos + 8 <= bytes.size()) {
      const uint32_t size = Le32(bytes.data() + pos + 4);
      if (std::memcmp(bytes.data() + pos, "data", 4) == 0) {
        inner = bytes.subspan(pos + 8, std::min<size_t>(size, bytes.size() - pos - 8));
        break;
      }
      pos += 8 + static_cast<size_t>(size) + (size & 1u);
    }
    bytes = inner;
  }
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) {
    why = "not a Standard MIDI File";
    return false;
  }
  const uint32_t headerLength = Be32(bytes.data() + 4);
  if (headerLength < 6 || headerLength > bytes.size() - 8) {
    why = "bad header chunk";
    return false;
  }
  song.format = Be16(bytes.data() + 8);
  const uint16_t division = Be16(bytes.data() + 12);
  double tpq = 0, tps = 0;
  if (division & 0x8000) {
    const int fps = -static_cast<int8_t>(division >> 8);
    const double rate = fps == 29 ? 29.97 : fps;
    tps = rate * (division & 0xFF);
  } else {
    tpq = division;
  }
  if (song.format > 2 || (tpq <= 0 && tps <= 0)) {
    why = "unsupported header";
    return false;
  }

  std::vector<Track> tracks;
  size_t pos = 8 + static_cast<size_t>(headerLength);
  while (pos + 8 <= bytes.size()) {
    const uint32_t length = Be32(bytes.data() + pos + 4);
    const size_t start = pos + 8;
    const size_t available = std::min<size_t>(length, bytes.size() - start);  // a cut-off track keeps what is there
    if (std::memcmp(bytes.data() + pos, "MTrk", 4) == 0)
      tracks.push_back(ReadTrack(bytes.subspan(start, available), song.sysex));
    if (length > bytes.size() - start) break;
    pos = start + length;
  }
  if (tracks.empty()) {
    why = "no track";
    return false;
  }
  song.tracks = static_cast<uint16_t>(std::min<size_t>(tracks.size(), 0xFFFF));

  struct Timed {
    uint64_t us;
    size_t track;
    uint32_t order;
    Event event;
  };
  std::vector<Timed> all;
  if (song.format == 2) {
    // Independent sequences, one after the other, each with its own tempo.
    uint64_t offset = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
      const TimeMap map(tracks[t].tempos, tpq, tps);
      const auto after = [offset](uint64_t us) { return std::min(offset + us, static_cast<uint64_t>(LatestUs)); };
      for (const RawEvent& e : tracks[t].events) all.push_back({after(map.Us(e.tick)), t, e.order, e.event});
      offset = after(map.Us(tracks[t].endTick));
    }
    song.lengthUs = offset;
  } else {
    std::vector<TempoChange> tempos;
    for (const Track& t : tracks) tempos.insert(tempos.end(), t.tempos.begin(), t.tempos.end());
    const TimeMap map(std::move(tempos), tpq, tps);
    for (size_t t = 0; t < tracks.size(); ++t) {
      for (const RawEvent& e : tracks[t].events) all.push_back({map.Us(e.tick), t, e.order, e.event});
      song.lengthUs = std::max(song.lengthUs, map.Us(tracks[t].endTick));
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const Timed& a, const Timed& b) {
    if (a.us != b.us) return a.us < b.us;
    if (a.track != b.track) return a.track < b.track;
    return a.order < b.order;
  });
  song.events.reserve(all.size());
  for (Timed& t : all) {
    t.event.timeUs = t.us;
    if ((t.event.status & 0xF0) == 0x90 && t.event.data2 > 0) ++song.notes;
    song.events.push_back(t.event);
  }
  return true;
}

}  // namespace plat::midi
