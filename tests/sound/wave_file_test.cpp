// WAV reading: chunk rules on made-up files, and every file of the third-party
// corpus through the reader and the object loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "om/shell.h"
#include "om/sound.h"
#include "plat/paths.h"
#include "plat/test.h"
#include "sound/sound_support.h"
#include "support/dirs.h"

namespace {

// Bytes go out lowest first, whatever the host's own order, as RIFF stores its numbers: 0x00000102
// becomes 02 01 00 00.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
// The size field counts the body alone, not the pad byte that brings an odd body to an even
// length. Body "abc" gives size 3 and 12 bytes in all: 4 for the id, 4 for the size, then 3 and 1.
// The id is copied as given, so it must have exactly four characters.
std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
  std::string s = id;
  Put32(s, static_cast<uint32_t>(body.size()));
  s += body;
  if (pad && (body.size() & 1)) s.push_back('\0');
  return s;
}
// The size covers the four-byte form and the chunks, not the eight bytes before them; with no
// chunks it is 4.
std::string Riff(const std::string& form, const std::string& chunks) {
  std::string s = "RIFF";
  Put32(s, static_cast<uint32_t>(4 + chunks.size()));
  return s + form + chunks;
}
// Builds a 16-byte fmt body without the extra-size field that longer ones carry. Channels,
// alignment and bits are written as one byte plus a zero, so each has to stay below 256.
std::string Fmt16(uint16_t tag = 1, uint16_t channels = 1, uint32_t rate = 22050, uint16_t bits = 16) {
  std::string s;
  s.push_back(static_cast<char>(tag));
  s.push_back(static_cast<char>(tag >> 8));
  s.push_back(static_cast<char>(channels));
  s.push_back(0);
  Put32(s, rate);
  // Integer division: 16-bit mono gives 2, hence 44100 bytes a second at the default rate, while
  // 4-bit mono gives 0 for both.
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  Put32(s, rate * align);
  s.push_back(static_cast<char>(align));
  s.push_back(0);
  s.push_back(static_cast<char>(bits));
  s.push_back(0);
  return s;
}

// The sizes start at -1, which no test expects, so an output the reader leaves untouched shows up
// instead of passing for an empty result.
struct Read {
  int32_t result = -1;
  std::vector<uint8_t> format, data;
  int32_t formatSize = -1, dataSize = -1;
};
Read ReadHost(const std::string& hostPath) {
  Read r;
  r.result = omSound::ReadWaveFile(plat::ToWindowsPath(hostPath).c_str(), r.format, r.formatSize, r.data, r.dataSize);
  return r;
}

class WaveFile : public testing::Test {
 protected:
  void SetUp() override { plat::test::Reset(); }
  Read ReadBytes(const std::string& bytes) {
    folder_.Write("t.wav", bytes);
    return ReadHost(folder_.Host("t.wav"));
  }
  soundtest::ProgramFolder folder_;
};

// Every layout must give the same result. The 3-byte LIST and the 1-byte JUNK put the next chunk
// one byte further on than their size says, so a reader that ignores the pad byte loses its place
// there.
TEST_F(WaveFile, ChunksAreFoundInAnyOrderWithOddSizesPadded) {
  const std::string data = "\x01\x02\x03\x04\x05\x06";
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"plain", Riff("WAVE", Chunk("fmt ", Fmt16()) + Chunk("data", data))},
      {"chunk between", Riff("WAVE", Chunk("fmt ", Fmt16()) + Chunk("LIST", "abc") + Chunk("data", data))},
      {"data first", Riff("WAVE", Chunk("data", data) + Chunk("fmt ", Fmt16()))},
      {"odd chunk first", Riff("WAVE", Chunk("JUNK", "x") + Chunk("fmt ", Fmt16()) + Chunk("data", data))},
      {"long PCM fmt", Riff("WAVE", Chunk("fmt ", Fmt16() + std::string("\x16\x00", 2) + std::string(22, 'g')) +
                                        Chunk("data", data))},
  };
  for (const auto& c : cases) {
    const Read r = ReadBytes(c.file);
    ASSERT_EQ(r.result, 0) << c.what;
    // The 16-byte fmt grows to 18 by an extra-size field of 0. The long one, 16 + 2 + 22 = 40
    // bytes, is cut to the same 18 and its claim of 22 extra bytes is cleared.
    EXPECT_EQ(r.formatSize, 18) << c.what;
    // Has to stop the test, since the next check indexes bytes 16 and 17.
    ASSERT_EQ(r.format.size(), 18u);
    EXPECT_EQ(r.format[16] | (r.format[17] << 8), 0) << c.what << ": PCM has no extra bytes";
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), data) << c.what;
    EXPECT_EQ(r.dataSize, 6) << c.what;
  }
}

TEST_F(WaveFile, OtherFormatsKeepTheirExtraBytes) {
  // The length 4 is spelled out because the literal holds a zero byte, at which a plain conversion
  // to a string would end.
  std::string fmt = Fmt16(0x11, 1, 8000, 4) + std::string("\x02\x00\xF9\x01", 4);
  const Read r = ReadBytes(Riff("WAVE", Chunk("fmt ", fmt) + Chunk("data", "abcd")));
  ASSERT_EQ(r.result, 0);
  // 16 fixed bytes, 2 for the extra size and the 2 extra bytes it announces.
  EXPECT_EQ(r.formatSize, 20);
  EXPECT_EQ(r.format[16], 2);
  EXPECT_EQ(r.format[18], 0xF9);
}

TEST_F(WaveFile, BrokenFilesFailWithEverythingEmpty) {
  std::string truncated = Riff("WAVE", Chunk("fmt ", Fmt16()) + Chunk("data", std::string(100, 'x')));
  // The data chunk still claims 100 bytes, but only 90 are left.
  truncated.resize(truncated.size() - 10);
  std::string hugeChunk = Riff("WAVE", Chunk("fmt ", Fmt16()));
  hugeChunk += "oooo";
  // The size does not fit a signed 32-bit number, and adding it to a position can wrap around in
  // 32 bits, so a bounds check has to cope with both.
  Put32(hugeChunk, 0xF0000000u);
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"short fmt", Riff("WAVE", Chunk("fmt ", Fmt16().substr(0, 14)) + Chunk("data", "ab"))},
      {"other form", Riff("AVI ", Chunk("fmt ", Fmt16()) + Chunk("data", "ab"))},
      {"no data", Riff("WAVE", Chunk("fmt ", Fmt16()))},
      {"truncated data", truncated},
      {"chunk claiming more than the file", hugeChunk},
      {"extra size past its chunk", Riff("WAVE", Chunk("fmt ", Fmt16(2) + std::string("\x40\x00", 2)) +
                                                     Chunk("data", "ab"))},
      {"empty", ""},
      {"not RIFF", "RIFX\x10\x00\x00\x00WAVEfmt "},
  };
  for (const auto& c : cases) {
    const Read r = ReadBytes(c.file);
    EXPECT_NE(r.result, 0) << c.what;
    // A failure may not leave a half-filled result: a format that was read before the data chunk
    // proved bad has to be dropped as well.
    EXPECT_TRUE(r.format.empty() && r.data.empty()) << c.what;
    EXPECT_EQ(r.formatSize, 0) << c.what;
    EXPECT_EQ(r.dataSize, 0) << c.what;
  }
  EXPECT_NE(ReadHost(folder_.Host("missing.wav")).result, 0);
}

// What the reader and the loader make of each corpus file: read or not, the
// data and format sizes, and whether it becomes a sound object (the device
// plays 8- and 16-bit PCM, mono or stereo, only).
struct CorpusFile {
  bool reads;
  // Bytes of sample data. 0 stands for an unreadable file and also for a readable one without
  // samples, so it has to be looked at together with reads.
  int32_t dataSize;
  int32_t formatSize;
  // Implies reads: the loader cannot make an object from a file the reader refuses. Files with no
  // data bytes do not load either.
  bool loads;
};
// Keys are paths below the wav folder with forward slashes. The table and the folder must match
// one to one, so adding or removing a file means changing both. Of two entries with the same key
// the map would silently keep just one.
const std::map<std::string, CorpusFile> Corpus = {
    {"hound/pcmwaveformat-8bit-44100Hz-mono.wav", {true, 4, 18, true}},
    {"hound/waveformatex-8bit-11025Hz-mono.wav", {true, 4, 18, true}},
    {"hound/waveformatex-16bit-44100Hz-stereo.wav", {true, 16, 18, true}},
    {"hound/pcmwaveformat-16bit-44100Hz-mono-extra.wav", {true, 8, 18, true}},
    {"hound/waveformatex-ieeefloat-44100Hz-mono.wav", {true, 16, 18, false}},
    {"hound/waveformatextensible-24bit-192kHz-mono.wav", {true, 12, 40, false}},
    {"hound/waveformatextensible-32bit-48kHz-stereo.wav", {true, 16, 40, false}},
    {"hound/waveformatextensible-ieeefloat-44100Hz-mono.wav", {true, 16, 40, false}},
    {"hound/pcmwaveformat-24bit-4byte-48kHz-stereo.wav", {true, 16, 18, false}},
    {"hound/nonstandard-01.wav", {true, 6, 18, false}},
    {"hound/fuzz/crash-e879de4eb4d206c59e21f0e01def16457af80fdc.wav", {false, 0, 0, false}},
    {"hound/fuzz/oom-48ae4cd061ff8578ad3f23dc87624bd365cf5216.wav", {false, 0, 0, false}},
    {"scipy/test-8000Hz-le-2ch-1byteu.wav", {true, 1600, 18, true}},
    {"scipy/test-8000Hz-le-3ch-5S-24bit.wav", {true, 45, 18, false}},
    {"scipy/test-8000Hz-le-3ch-5S-24bit-inconsistent.wav", {true, 45, 18, false}},
    {"scipy/test-8000Hz-le-3ch-5S-24bit-rf64.wav", {false, 0, 0, false}},
    {"scipy/test-8000Hz-le-1ch-1byte-ulaw.wav", {true, 9, 18, false}},
    {"taglib/pcm_with_fact_chunk.wav", {true, 14700, 18, true}},
    {"taglib/infloop.wav", {true, 14083, 18, true}},
    {"taglib/zero-size-chunk.wav", {false, 0, 0, false}},
    {"taglib/segfault.wav", {false, 0, 0, false}},
    {"rochars-wavefile/4bitADPCM-8kHz-markers-1c-encoded-clear-headers.wav", {true, 5174, 20, false}},
    {"rochars-wavefile/A-Law-8kHz-markers-1c-encoded-clear-headers.wav", {true, 9178, 20, false}},
    {"rochars-wavefile/16-bit-48kHz-mono-RIFX-fromScratch.wav", {false, 0, 0, false}},
    {"go-audio-wav/kick.wav", {true, 8968, 18, true}},
    {"jstrait-wavefile/valid/no_samples.wav", {true, 0, 18, false}},
    {"jstrait-wavefile/valid/mono_pcm_8_44100_with_padding_byte.wav", {true, 2241, 18, true}},
    {"jstrait-wavefile/valid/mono_pcm_16_44100_junk_chunk_with_padding_byte.wav", {true, 4480, 18, true}},
    {"jstrait-wavefile/valid/mono_pcm_16_44100_junk_chunk_final_chunk_missing_padding_byte.wav",
     {true, 4480, 18, true}},
    {"jstrait-wavefile/valid/mono_pcm_16_44100_with_extension.wav", {true, 4480, 18, true}},
    {"jstrait-wavefile/invalid/format_chunk_after_data_chunk.wav", {true, 8960, 18, true}},
    {"jstrait-wavefile/invalid/bad_wavefile_format.wav", {false, 0, 0, false}},
    {"jstrait-wavefile/invalid/bad_riff_header.wav", {false, 0, 0, false}},
    {"jstrait-wavefile/invalid/empty.wav", {false, 0, 0, false}},
    {"jstrait-wavefile/invalid/insufficient_format_chunk.wav", {false, 0, 0, false}},
    {"jstrait-wavefile/invalid/no_data_chunk.wav", {false, 0, 0, false}},
    {"jstrait-wavefile/invalid/data_chunk_truncated.wav", {false, 0, 0, false}},
    {"jstrait-wavefile/unsupported/bad_channel_count.wav", {true, 0, 18, false}},
    {"jstrait-wavefile/unsupported/unsupported_format_code_with_extension.wav", {true, 0, 50, false}},
    {"jstrait-wavefile/unsupported/extensible_unsupported_subformat_guid.wav", {true, 0, 40, false}},
};

TEST(WaveCorpus, EveryFileReadsOrFailsCleanlyAndLoadsOnlyWhenPlayable) {
  const std::filesystem::path root = std::filesystem::path(testgame::TestdataDir()) / "wav";
  // Without this check the directory iterator would throw on a missing folder.
  ASSERT_TRUE(std::filesystem::exists(root));
  soundtest::StartSound();
  soundtest::ProgramFolder folder;
  size_t seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".wav") continue;
    // The generic form has forward slashes on Windows too, as the keys of Corpus do.
    const std::string rel = std::filesystem::relative(entry.path(), root).generic_string();
    const auto known = Corpus.find(rel);
    // An unknown file ends the test here, because known is dereferenced from now on.
    ASSERT_NE(known, Corpus.end()) << "a corpus file without an expectation: " << rel;
    ++seen;
    const Read r = ReadHost(entry.path().string());
    EXPECT_EQ(r.result == 0, known->second.reads) << rel;
    EXPECT_EQ(r.dataSize, known->second.dataSize) << rel;
    EXPECT_EQ(r.formatSize, known->second.formatSize) << rel;
    EXPECT_EQ(r.data.size(), static_cast<size_t>(r.dataSize)) << rel;

    // Removed first: the Windows runtime's copy refuses to overwrite, whatever the options say.
    std::filesystem::remove(folder.Host("c.wav"));
    // The loader gets a copy in the program folder, since it is called with a name relative to
    // that folder.
    std::filesystem::copy_file(entry.path(), folder.Host("c.wav"));
    // Boxes from earlier files would spoil the count of exactly one below.
    plat::test::ClearMessageBoxes();
    const int32_t object = omSound::LoadObject(folder.Rel("c.wav").c_str(), 2);
    // 0 is a valid object number; only negative values mean failure.
    EXPECT_EQ(object >= 0, known->second.loads) << rel;
    if (object >= 0) {
      // Only exercised, with no check on the result. The object is freed at once so that objects
      // do not pile up over the corpus.
      omSound::Play(object, -1);
      omSound::FreeObject(object);
    } else {
      ASSERT_EQ(plat::test::MessageBoxes().size(), 1u) << rel;
      const std::string text = plat::test::MessageBoxes()[0].text;
      // Unreadable files fall back to resources (there are none); unplayable formats fail at the buffer.
      EXPECT_NE(text.find(known->second.reads ? "サウンドバッファが生成できません" : "WAVEリソースが見つかりません"),
                std::string::npos)
          << rel;
    }
  }
  // Catches table entries whose file is gone; the opposite case already stopped the loop above.
  EXPECT_EQ(seen, Corpus.size());
}

}  // namespace
