// The Standard MIDI File reader on the third-party corpus and on damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/winmm/midi_file.h"
#include "sound/sound_support.h"
#include "support/dirs.h"

namespace {

// Copies by length, so the zero bytes that MIDI data is full of do not end it early.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A failed parse is recorded but does not stop the caller, which goes on with whatever song was
// filled in. ASSERT_TRUE cannot be used in a function that returns a value.
plat::midi::Song ParseOk(const std::vector<uint8_t>& bytes) {
  plat::midi::Song song;
  std::string why;
  EXPECT_TRUE(plat::midi::Parse(bytes, song, why)) << why;
  return song;
}

// When loads is false the other fields are not compared.
struct Expect {
  bool loads;
  uint16_t tracks;
  uint32_t notes;
  double seconds;  // the end of the last track
};

// Lengths come from the files' own tempo maps (and their End-of-Track deltas).
const std::map<std::string, Expect> Corpus = {
    {"jazz-soft/test-c-major-scale.mid", {true, 1, 8, 4.0}},
    {"jazz-soft/test-2-tracks-type-1.mid", {true, 2, 16, 4.5}},
    {"jazz-soft/test-2-tracks-type-2.mid", {true, 2, 16, 9.0}},  // one pattern after the other
    {"jazz-soft/test-2-tracks-type-0.mid", {true, 2, 16, 4.5}},
    {"jazz-soft/test-empty.mid", {true, 1, 0, 0.0}},
    {"jazz-soft/test-track-length.mid", {true, 1, 1, 1.5}},
    {"jazz-soft/test-karaoke-kar.mid", {true, 3, 29, 10.6}},  // 90 bpm
    {"jazz-soft/test-multichannel-chords-1.mid", {true, 3, 24, 4.0}},
    {"jazz-soft/test-all-gm-sounds.mid", {true, 1, 512, 352.0}},
    {"jazz-soft/test-sysex-7e-09-01-gm1-enable.mid", {true, 1, 0, 0.5}},
    {"jazz-soft/test-smpte-offset.mid", {true, 1, 8, 4.0}},
    {"jazz-soft/test-vlq-4-byte.mid", {true, 1, 8, 4.0}},
    {"jazz-soft/test-non-midi-track.mid", {true, 1, 8, 4.0}},
    {"jazz-soft/test-running-status-metaevent.mid", {true, 1, 8, 4.0}},
    {"jazz-soft/test-running-status-sysex.mid", {true, 1, 8, 4.0}},
    {"jazz-soft/test-corrupt-file-extra-byte.mid", {true, 1, 8, 4.0}},
    {"jazz-soft/test-corrupt-file-missing-byte.mid", {true, 1, 8, 4.0}},  // the notes before the cut
    {"jazz-soft/test-illegal-message-all.mid", {true, 1, 8, 4.0}},       // the stray bytes skipped
    {"jazz-soft/test-empty-file.mid", {false, 0, 0, 0}},
    {"jazz-soft/test-not-a-midi-file.mid", {false, 0, 0, 0}},
    {"midly/SysExTest.mid", {true, 3, 0, 0.0}},
    {"tonejs/bach/bach_846.mid", {true, 11, 1284, 296.67}},
    {"tonejs/pitchBendTest.mid", {true, 2, 3, 3.0}},
};

// The table and the directory must match both ways: a file without an entry fails at once, and an
// entry without a file shows up in the final count.
TEST(MidiCorpus, EveryFileLoadsAsExpectedOrIsRefused) {
  const std::filesystem::path root = std::filesystem::path(testgame::TestdataDir()) / "midi";
  size_t seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".mid") continue;
    // The path relative to the midi directory is the key into Corpus, so entries include their
    // subdirectory.
    const std::string rel = std::filesystem::relative(entry.path(), root).string();
    const auto known = Corpus.find(rel);
    ASSERT_NE(known, Corpus.end()) << "a corpus file without an expectation: " << rel;
    ++seen;
    std::ifstream f(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    plat::midi::Song song;
    std::string why;
    ASSERT_EQ(plat::midi::Parse(bytes, song, why), known->second.loads) << rel << ": " << why;
    if (!known->second.loads) continue;
    EXPECT_EQ(song.tracks, known->second.tracks) << rel;
    EXPECT_EQ(song.notes, known->second.notes) << rel;
    EXPECT_NEAR(song.lengthUs / 1e6, known->second.seconds, 0.01) << rel;
    // Events from all tracks share one list ordered by time. Equal times are allowed, as the notes
    // of a chord need them.
    for (size_t i = 1; i < song.events.size(); ++i) ASSERT_LE(song.events[i - 1].timeUs, song.events[i].timeUs) << rel;
    for (const auto& e : song.events) {
      // Each event carries its own status byte, even where the file left it out through running
      // status.
      ASSERT_TRUE(e.status >= 0x80) << rel;
      // SysEx bodies lie together in song.sysex and an event holds only an offset and a length,
      // which must stay inside that buffer. For other events the first data byte must have its top
      // bit clear.
      if (e.status == 0xF0) ASSERT_LE(e.sysexOffset + e.sysexLength, song.sysex.size()) << rel;
      else ASSERT_LT(e.data1, 0x80) << rel;
    }
  }
  EXPECT_EQ(seen, Corpus.size());
}

TEST(MidiCorpus, SysExBodiesAreKeptWithoutTheirFraming) {
  std::ifstream f(std::filesystem::path(testgame::TestdataDir()) / "midi/jazz-soft/test-sysex-7e-09-01-gm1-enable.mid",
                  std::ios::binary);
  const plat::midi::Song song = ParseOk(std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {}));
  ASSERT_EQ(song.events.size(), 1u);
  const auto& e = song.events[0];
  EXPECT_EQ(e.status, 0xF0);
  // The leading F0, the length and the closing F7 are not part of the body. The explicit 4 fixes
  // the size of the expected string.
  EXPECT_EQ(std::string(song.sysex.data() + e.sysexOffset, e.sysexLength), std::string("\x7E\x7F\x09\x01", 4));
}

TEST(MidiFile, TimesFollowTheTempoAndTheDivision) {
  const uint8_t notes[] = {60, 62};
  // Each note lasts 480 ticks and the track ends 960 ticks after the last one, so the length is
  // 1000000 + 1000000 microseconds and not just the time of the last event.
  const plat::midi::Song song = ParseOk(Bytes(soundtest::MakeSmf(notes, 480, 960)));
  ASSERT_EQ(song.events.size(), 5u);
  EXPECT_EQ(song.events[1].timeUs, 0u);
  EXPECT_EQ(song.events[2].timeUs, 500000u);   // a quarter at 120 bpm
  EXPECT_EQ(song.events[4].timeUs, 1000000u);
  EXPECT_EQ(song.lengthUs, 2000000u);          // End-of-Track a half note later
}

TEST(MidiFile, DamageKeepsWhatCameBeforeAndNeverReadsPastTheEnd) {
  const uint8_t notes[] = {60, 62, 64};
  const std::string good = soundtest::MakeSmf(notes, 480, 0);
  // Cut anywhere: the reader must never fail on memory, and keeps whole events only.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    const std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
    plat::midi::Song song;
    std::string why;
    // Either result is acceptable, since a cut in the header may leave nothing to load. Only a
    // song that was accepted is checked.
    if (plat::midi::Parse(bytes, song, why)) {
      EXPECT_LE(song.notes, 3u);
      for (const auto& e : song.events) EXPECT_LT(e.data1, 0x80);
    }
  }
  // A SysEx after the last note that claims half a gigabyte.
  std::string hugeSysex = good;
  // The last four bytes are the End-of-Track event with its delta, so the SysEx goes in just
  // before it. Its length bytes 8F FF FF 7F decode to 33554431, far more than the file holds.
  hugeSysex.insert(hugeSysex.size() - 4, std::string("\x00\xF0\x8F\xFF\xFF\x7F", 6));
  // The header takes 14 bytes and "MTrk" four, so the big-endian track length fills bytes 18 to 21
  // and its lowest byte is at 21.
  hugeSysex[21] = static_cast<char>(hugeSysex[21] + 6);  // the track's length (it stays below 256)
  const plat::midi::Song song = ParseOk(Bytes(hugeSysex));
  EXPECT_TRUE(song.sysex.empty());
  EXPECT_EQ(song.notes, 3u);

  std::string zeroDivision = good;
  // Bytes 12 and 13 hold the division. With zero ticks per quarter no tick could be turned into a
  // time, so the file is refused.
  zeroDivision[12] = zeroDivision[13] = '\0';
  plat::midi::Song refused;
  std::string why;
  EXPECT_FALSE(plat::midi::Parse(Bytes(zeroDivision), refused, why));
}

TEST(MidiFile, TimesBeyondTheRangeStayInOrder) {
  // The slowest tempo, one tick per quarter and the longest deltas: the last
  // events lie past what microseconds can count and must not wrap to the start.
  std::string track = std::string("\x00\xFF\x51\x03\xFF\xFF\xFF\x00\x90\x3C\x40", 11);
  // Each delta is 268435455 ticks of 16777215 microseconds, nearly 2^52 in all. About 4096 of them
  // exceed 64 bits, so 5000 are enough to wrap an unchecked sum.
  for (int i = 0; i < 5000; ++i) track += std::string("\xFF\xFF\xFF\x7F\x90\x3C\x40", 7);
  track += std::string("\x00\xFF\x2F\x00", 4);
  std::string file = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x01", 14) + "MTrk";
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<char>(track.size() >> shift));
  file += track;
  const plat::midi::Song song = ParseOk(Bytes(file));
  ASSERT_EQ(song.notes, 5001u);
  for (size_t i = 1; i < song.events.size(); ++i)
    ASSERT_LE(song.events[i - 1].timeUs, song.events[i].timeUs) << "event " << i;
  EXPECT_GE(song.lengthUs, song.events.back().timeUs);
  // Order alone would also hold if every time were the same, so the last event must be later than
  // the first.
  EXPECT_GT(song.events.back().timeUs, song.events.front().timeUs);
}

TEST(MidiFile, RmidWrapperAndSmpteDivision) {
  const uint8_t notes[] = {60};
  std::string smf = soundtest::MakeSmf(notes, 100, 0);
  smf[12] = static_cast<char>(0xE7);  // -25 frames per second
  smf[13] = 40;                       // 40 ticks per frame: 1000 ticks a second
  std::string riff = "RIFF";
  // The RIFF size counts what follows it: four bytes for "RMID", eight for the data chunk's
  // header, then the MIDI file. Both RIFF sizes are little-endian, unlike those inside the MIDI
  // file.
  const uint32_t size = static_cast<uint32_t>(4 + 8 + smf.size());
  for (int i = 0; i < 4; ++i) riff.push_back(static_cast<char>(size >> (8 * i)));
  riff += "RMIDdata";
  for (int i = 0; i < 4; ++i) riff.push_back(static_cast<char>(smf.size() >> (8 * i)));
  riff += smf;
  const plat::midi::Song song = ParseOk(Bytes(riff));
  EXPECT_EQ(song.notes, 1u);
  // The note's 100 ticks at 1000 a second make a tenth of a second; tempo plays no part in this
  // kind of division.
  EXPECT_EQ(song.lengthUs, 100000u);
}

}  // namespace

namespace {

// Writes seven bits per byte, highest group first, with the top bit set on all but the last: 200
// becomes 81 48. Zero still gives one byte, which a delta needs.
void PutVlq(std::string& out, uint32_t v) {
  std::string bytes(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  out += bytes;
}

// A format-0 file, 100 ticks a quarter: a tempo change every `tempoEvery` ticks (alternately
// 600000 and 300000 us a quarter, the first at tick 0) and a note-on every `noteEvery` ticks.
std::string ManyTempos(uint32_t ticks, uint32_t tempoEvery, uint32_t noteEvery) {
  std::string track;
  uint32_t last = 0;
  for (uint32_t tick = 0; tick < ticks; ++tick) {
    // The tempo is written before a note on the same tick, so that note belongs to the new
    // segment. Its delta is then 0, because last has already moved to this tick.
    if (tick % tempoEvery == 0) {
      const uint32_t tempo = (tick / tempoEvery) % 2 ? 300000 : 600000;
      PutVlq(track, tick - last);
      last = tick;
      track += std::string("\xFF\x51\x03", 3);
      for (int s : {16, 8, 0}) track.push_back(static_cast<char>(tempo >> s));
    }
    if (tick % noteEvery == 0) {
      PutVlq(track, tick - last);
      last = tick;
      track += std::string("\x90\x3C\x40", 3);
    }
  }
  PutVlq(track, 0);
  track += std::string("\xFF\x2F\x00", 3);
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // The track is built first because its length precedes it. The six header bytes are format 0,
  // one track and 100 ticks a quarter.
  return std::string("MThd") + be32(6) + std::string("\x00\x00\x00\x01\x00\x64", 6) + "MTrk" +
         be32(static_cast<uint32_t>(track.size())) + track;
}

TEST(MidiFile, ManyTempoChangesGiveEachEventTheTimeOfItsOwnSegment) {
  // 3000 changes and 4286 notes; the times are those of the alternating tempo map, worked out here in whole numbers.
  const uint32_t ticks = 30000, tempoEvery = 10, noteEvery = 7;
  const plat::midi::Song song = ParseOk(Bytes(ManyTempos(ticks, tempoEvery, noteEvery)));
  // Rounds up because tick 0 has a note too: 30006 / 7 gives 4286.
  ASSERT_EQ(song.notes, (ticks + noteEvery - 1) / noteEvery);
  uint32_t note = 0;
  for (const auto& e : song.events) {
    if ((e.status & 0xF0) != 0x90) continue;
    const uint64_t tick = uint64_t{note++} * noteEvery, segment = tick / tempoEvery;
    // A tick lasts 6000 microseconds in even segments and 3000 in odd ones, so a pair of segments
    // takes 90000. The third note, at tick 14, is 4 ticks into segment 1: 60000 + 4 * 3000 =
    // 72000. Nothing is rounded, so the times must match exactly.
    const uint64_t expected = segment / 2 * 90000 + segment % 2 * 60000 + (tick % tempoEvery) * (segment % 2 ? 3000 : 6000);
    ASSERT_EQ(e.timeUs, expected) << "note at tick " << tick;
  }
}

}  // namespace
