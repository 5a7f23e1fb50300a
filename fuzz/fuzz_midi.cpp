// MIDI: the input as a Standard MIDI File (the reader, then played through MCI to its
// end) and, as text, as MCI command strings, one a line.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "om/om.h"
#include "platform/winmm/midi_file.h"
#include "plat/test.h"
#include "win/mci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(false);
  fuzz::ForgetReports();
  const std::string_view bytes = fuzz::Bytes(data, size);
  plat::midi::Song song;
  std::string why;
  plat::midi::Parse(std::span<const uint8_t>(data, size), song, why);

  fuzz::Write("m.mid", bytes);
  const std::string open = "open \"" + std::string(ExeDirectory(0)) + fuzz::Rel("m.mid") + "\" type sequencer alias fz";
  if (win::mciSendStringA(open.c_str(), nullptr, 0, nullptr) == 0) {
    win::mciSendStringA("play fz", nullptr, 0, nullptr);
    plat::test::AdvanceClock(50);
    win::mciSendStringA("seek fz to end", nullptr, 0, nullptr);
    win::mciSendStringA("close fz", nullptr, 0, nullptr);
  }
  // Command strings: each line as given, with a small reply buffer.
  size_t at = 0;
  for (int lines = 0; at <= bytes.size() && lines < 16; ++lines) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    const std::string command(bytes.substr(at, end - at));
    char reply[32];
    win::mciSendStringA(command.c_str(), reply, sizeof reply, nullptr);
    at = end + 1;
  }
  win::mciSendStringA("close all", nullptr, 0, nullptr);
  return 0;
}
