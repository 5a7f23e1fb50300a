/*
 * Turns the launcher's arguments into an Options value and gathers what belongs to the program
 * into one Windows-style command line. ParseOptions judges each option by itself; CheckOutputs
 * runs afterwards on the finished value, so conflicts between options are found whatever their
 * order on the command line. Both report the first problem through `error` and stop there. The
 * help text is built here too, and one copy of the options is kept for the rest of the process to
 * read.
 */
#include "plat/options.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace plat {
namespace {

// Holds the defaults until SetCurrentOptions is called; ParseOptions fills the caller's object and
// does not touch this one.
Options Current;

bool ParseCount(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  // Digits only, so signs, blanks and fractions are refused. Ten digits are enough for 4294967295,
  // and the largest text let through, 9999999999, still fits 64 bits, so stoll cannot throw.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) return false;
  value = std::stoll(text);
  return value >= low && value <= high;
}

bool ParseDepth(const std::string& text, int32_t& bits) {
  int64_t v = 0;
  // The range alone would let 24 through, so the three depths are compared one by one. `bits`
  // keeps its old value on failure.
  if (!ParseCount(text, 15, 32, v) || (v != 15 && v != 16 && v != 32)) return false;
  bits = static_cast<int32_t>(v);
  return true;
}

// One argument as it stands in a Windows command line: quoted when it holds
// blanks or quotes (or is empty), so the program can split the line again.
std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  // Backslashes are counted and held back, because how many to write depends on the character that
  // follows. The argument a\"b has one before the quote, so three are written and then the quote:
  // a\\\"b inside the outer quotes. Before an ordinary character the count is written unchanged.
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote is escaped.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');  // before the closing quote
  out += '"';
  return out;
}

void AppendArgument(std::string& line, const std::string& arg) {
  // An empty argument is written as a pair of quotes, so it still takes its place in the line and
  // the next one is set apart from it.
  if (!line.empty()) line += ' ';
  line += QuoteArgument(arg);
}

// The file can be made: its folder exists and may be written, and it is no folder itself.
bool CanWrite(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  // The overloads taking an error code do not throw; a query that fails simply reads as false.
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    why = path + " is a folder";
    return false;
  }
  const fs::path folder = fs::path(path).parent_path();
  // A bare file name has no parent path and means the current folder.
  const std::string dir = folder.empty() ? "." : folder.string();
  if (!fs::is_directory(dir, ec)) {
    why = "the folder " + dir + " does not exist";
    return false;
  }
  // Making a file needs both write and search permission on the folder. A file that already exists
  // must be writable itself as well, since it will be overwritten in place.
  if (access(dir.c_str(), W_OK | X_OK) != 0 || (fs::exists(path, ec) && access(path.c_str(), W_OK) != 0)) {
    why = "cannot write in " + dir;
    return false;
  }
  return true;
}

}  // namespace

bool CheckOutputs(const Options& options, std::string& error) {
  std::string why;
  for (const FrameCapture& c : options.captures) {
    // Zero frames means no limit was given. A capture of the last frame itself is allowed:
    // --frames 10 accepts 10 and refuses 11.
    if (options.frames != 0 && c.frame > options.frames) {
      error = "--capture " + std::to_string(c.frame) + ":" + c.file + ": the run ends after frame " +
              std::to_string(options.frames) + " (--frames), so that frame is never shown";
      return false;
    }
    if (!CanWrite(c.file, why)) {
      error = "--capture " + std::to_string(c.frame) + ":" + c.file + ": " + why;
      return false;
    }
  }
  if (!options.recordFile.empty() && !CanWrite(options.recordFile, why)) {
    error = "--record " + options.recordFile + ": " + why;
    return false;
  }
  if (!options.audioCapture.empty()) {
    // The conflict is tested before the path, so the user hears of it even when the file could be
    // written.
    if (options.noSound) {
      error = "--audio-capture cannot be used with --no-sound: a run without sound plays nothing to capture";
      return false;
    }
    if (!CanWrite(options.audioCapture, why)) {
      error = "--audio-capture " + options.audioCapture + ": " + why;
      return false;
    }
  }
  return true;
}

ParseOutcome ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  // Values left from an earlier parse do not carry over, and `captures` starts empty.
  options = Options{};
  // Read before the arguments, so that --desktop-bits overrides it. An unset or empty variable
  // leaves the default depth.
  if (const char* env = std::getenv("OM_DESKTOP_BITS"); env && *env && !ParseDepth(env, options.desktopBits)) {
    error = "OM_DESKTOP_BITS must be 15, 16 or 32 (it is \"" + std::string(env) + "\")";
    return ParseOutcome::Error;
  }
  std::string rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the following argument and moves `i` past it, so the loop does not see it again as an
    // option. The value is taken as it stands, even if it begins with dashes.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    // Help wins at once: arguments after it are not examined, while an error before it has already
    // ended the parse.
    if (arg == "--help" || arg == "-h") {
      return ParseOutcome::Help;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--virtual-clock") {
      options.virtualClock = true;
    } else if (arg == "--no-sound") {
      options.noSound = true;
    } else if (arg == "--frames") {
      if (!value(v)) return ParseOutcome::Error;
      if (!ParseCount(v, 1, 0xFFFFFFFF, n)) {
        error = "--frames needs a whole number of frames, 1 or more (got \"" + v + "\")";
        return ParseOutcome::Error;
      }
      options.frames = static_cast<uint32_t>(n);
    } else if (arg == "--script") {
      if (!value(options.scriptFile)) return ParseOutcome::Error;
    } else if (arg == "--capture") {
      if (!value(v)) return ParseOutcome::Error;
      // The first colon splits the value, so the file name may hold more of them: 10:a:b.bmp is
      // frame 10 and the file a:b.bmp.
      const size_t colon = v.find(':');
      if (colon == std::string::npos || !ParseCount(v.substr(0, colon), 1, 0xFFFFFFFF, n) || colon + 1 == v.size()) {
        error = "--capture needs FRAME:FILE, for example 10:frame.bmp (got \"" + v + "\")";
        return ParseOutcome::Error;
      }
      // Each --capture adds an entry, unlike the options with a single value, where the last one
      // given wins.
      options.captures.push_back({static_cast<uint32_t>(n), v.substr(colon + 1)});
    } else if (arg == "--desktop-bits") {
      if (!value(v)) return ParseOutcome::Error;
      if (!ParseDepth(v, options.desktopBits)) {
        error = "--desktop-bits must be 15, 16 or 32 (got \"" + v + "\")";
        return ParseOutcome::Error;
      }
    } else if (arg == "--scale") {
      if (!value(v)) return ParseOutcome::Error;
      if (!ParseCount(v, 1, 16, n)) {
        error = "--scale must be a whole number from 1 to 16 (got \"" + v + "\")";
        return ParseOutcome::Error;
      }
      options.scale = static_cast<int32_t>(n);
    } else if (arg == "--record") {
      if (!value(options.recordFile)) return ParseOutcome::Error;
    } else if (arg == "--audio-capture") {
      if (!value(options.audioCapture)) return ParseOutcome::Error;
    } else if (arg == "--") {
      // Everything after the separator goes to the program, even words that look like the
      // platform's options. The inner loop uses up `i`, which ends the outer one too.
      for (++i; i < argc; ++i) AppendArgument(rest, argv[i]);
    } else if (arg.starts_with("--")) {
      error = "unknown option " + arg + " (see --help)";
      return ParseOutcome::Error;
    } else {
      // An argument with a single dash, such as -x, also lands here; an unknown name is an error
      // only when it begins with two.
      AppendArgument(rest, arg);
    }
  }
  // Set only when the whole parse succeeds.
  options.commandLine = rest;
  return ParseOutcome::Run;
}

std::string HelpText(const std::string& program, const std::string& programHelp) {
  std::string own;
  if (!programHelp.empty()) {
    const std::string name = std::filesystem::path(program).filename().string();
    // The section appears only for a program that has help of its own. It is headed by the file
    // name without its folder, and a final line break is added if the text lacks one.
    own = "\nThe program's own (" + name + "):\n" + programHelp;
    if (own.back() != '\n') own += '\n';
  }
  // The raw text ends at the first closing parenthesis followed directly by a quote, so that pair
  // must not appear inside it. Option names, ranges and defaults are written out by hand and have
  // to be changed together with ParseOptions.
  return "Usage: " + program + R"( [OPTIONS] [-- PROGRAM ARGUMENTS]

Options:
  --headless              run without a window or sound card (needed where there is no display)
  --virtual-clock         in a window too, each frame moves the clock 1/60 s as headless
                          (a scripted run then shows the headless run's frames)
  --frames N              close the window after frame N, as a user would; exit 0
  --script FILE           deliver scripted input (format below)
  --capture FRAME:FILE    write the frame shown at FRAME as a 24-bit BMP (repeatable)
  --desktop-bits 15|16|32 colour depth of the virtual desktop (default 16; env OM_DESKTOP_BITS)
  --scale N               window scale, 1 to 16 (default: the largest that fits the screen;
                          a larger one is reduced to that); the window can be resized
  --no-sound              run without a sound device
  --audio-capture FILE    write everything played to FILE as a WAV file
  --record FILE           write the session's input and each frame's time as a script;
                          a headless run of it (--script FILE) shows the same frames
  -h, --help              show this text
)" + own + R"(
Arguments that are not options (and all after "--") are passed to the program as its
command line, each one quoted there when it holds blanks or quotes.

Script format (one event per line, frames counted 1, 2, 3 ... as they run;
the events of line "N ..." arrive as window messages before frame N runs):
  # comment
  10 key down LEFT        # key names: LEFT RIGHT UP DOWN ESCAPE RETURN SPACE TAB BACK
  12 key up LEFT          #   SHIFT CONTROL ALT F1..F12 A..Z 0..9 NUMPAD0..NUMPAD9
  20 mouse move 320 240   # client coordinates
  21 mouse down left      # left | right
  22 mouse up left
  23 mouse dblclick right
  30 close                # the window's close button
  31 time 16667           # frame 31 starts 16667 us after the clock read before it
                          #   (0 to 10000000; written by --record; replayed on the headless clock)
Frame numbers never go backwards. A malformed script stops the program before
it starts (exit status 2).

Environment:
  OM_WINDOWS_DIR          the Windows directory (default ~/.config/om/windows)
  OM_RUNTIME_DIR          where single-instance locks live (default $XDG_RUNTIME_DIR/om)
  OM_SOUNDFONT            the SoundFont for MIDI music (default /usr/share/sounds/sf2/TimGM6mb.sf2)

Exit status: 0 after a normal shutdown; 2 for bad options, a bad script, no display
without --headless, or an output that could never be written (a capture into a
missing or read-only folder, a capture frame after --frames, --audio-capture with
--no-sound); 1 when the window could not be opened, an error box was shown, or a
requested output was not written whole (a full disk, the WAV format's 4 GB limit).

)";
}

// The reference stays valid for the whole run, but what it shows changes when SetCurrentOptions is
// called again.
const Options& CurrentOptions() { return Current; }
void SetCurrentOptions(const Options& options) { Current = options; }

}  // namespace plat
