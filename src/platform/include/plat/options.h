// The launcher's options: the platform's own switches, taken before the rest of
// the command line is handed to the program. Parsed in one place (ParseOptions).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct FrameCapture {
  uint32_t frame = 0;
  std::string file;  // host path
};

struct Options {
  bool headless = false;           // --headless
  bool virtualClock = false;       // --virtual-clock: frames move the headless run's clock, in a window too
  uint32_t frames = 0;             // --frames N: close the window after frame N (0 = run on)
  std::string scriptFile;          // --script FILE
  std::vector<FrameCapture> captures;  // --capture FRAME:FILE (repeatable)
  int32_t desktopBits = 16;        // --desktop-bits 15|16|32 (or OM_DESKTOP_BITS)
  int32_t scale = 0;               // --scale N (0: largest integer scale that fits)
  bool noSound = false;            // --no-sound
  std::string audioCapture;        // --audio-capture FILE.wav
  std::string recordFile;          // --record FILE: the session's input and frame times as a script
  std::string commandLine;         // everything else, joined with spaces, as Windows passes it
};

enum class ParseOutcome { Run, Help, Error };

// argv[0] is the program. On Error, `error` says what was wrong.
ParseOutcome ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);
// The launcher's help; `programHelp` (the program's own lines, may be empty) follows its options.
std::string HelpText(const std::string& program, const std::string& programHelp = {});
// Refuses, before the program starts, outputs that could never be written: a
// capture into a folder that is missing or read-only, a frame after --frames,
// sound captured from a run without sound. On failure `error` says why.
bool CheckOutputs(const Options& options, std::string& error);

// The options the platform was started with.
const Options& CurrentOptions();

}  // namespace plat
