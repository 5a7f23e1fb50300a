/*
 * Reads input scripts, feeds their events to the window layer frame by frame, and writes live
 * input out as script lines. Load and Parse turn the text into a list checked to be in frame
 * order; Use installs it, with the clock lines kept apart from the input. DeliverFor and TimeFor
 * then walk the two lists with cursors that only move forward, so callers must ask for frames in
 * rising order. Recording has separate state: StartRecording opens the file, the Record functions
 * do nothing unless it is open, and StopRecording closes it and reports any failed write.
 */
#include "launcher/script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <cstdio>

#include "layer/internal.h"
#include "plat/platform.h"
#include "user/events.h"
#include "user/window_system.h"
#include "win/user.h"

namespace plat::script {
namespace {

// Both lists are in frame order, which the cursors rely on: `next` and `nextTime` are the first
// entries not yet used up.
struct Delivery {
  std::vector<Event> events;
  size_t next = 0;
  std::vector<Event> times;  // Time lines, by frame
  size_t nextTime = 0;
};
Delivery State;

// An open `file` is what marks a recording as running.
struct Recorder {
  std::FILE* file = nullptr;
  // Kept for the message when the recording ends badly.
  std::string path;
  bool skipUp[2] = {false, false};  // the release that belongs to a recorded double click
  // Stays set after the first failed write, so the user is told once, in StopRecording.
  bool failed = false;
};
Recorder Record;

bool ParseNumber(const std::string& word, int64_t low, int64_t high, int64_t& value) {
  if (word.empty()) return false;
  size_t used = 0;
  // stoll throws when there are no digits or the number does not fit; both become a plain refusal.
  try {
    value = std::stoll(word, &used, 10);
  } catch (...) {
    return false;
  }
  // stoll stops at the first character it cannot use, so "12abc" would read as 12; comparing the
  // used length refuses it.
  return used == word.size() && value >= low && value <= high;
}

}  // namespace

std::string EchoToken(const std::string& token) {
  constexpr size_t Shown = 40;
  if (token.size() <= Shown) return token;
  // The limit counts bytes, so the cut may fall inside a UTF-8 character. If a three-byte
  // character starts at byte 39, byte 40 is a continuation byte, the cut moves back to 39 and the
  // character is dropped whole.
  size_t cut = Shown;
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;  // inside a character
  return token.substr(0, cut) + "…";
}

namespace {

// The numbers 0 and 1 are the ones RecordMouseButton translates back and uses as an index into
// `skipUp`.
bool ParseButton(const std::string& word, int32_t& button) {
  if (word == "left") button = 0;
  else if (word == "right") button = 1;
  else return false;
  return true;
}

// One line; on failure `why` says what is wrong.
bool ParseLine(std::istringstream& words, Event& event, std::string& why) {
  std::string frame, device, action, extra;
  // A word that is not there leaves its string empty, so a short line needs no test of its own:
  // the empty word fails the checks below.
  words >> frame;
  int64_t n = 0;
  if (!ParseNumber(frame, 1, 0xFFFFFFFF, n)) {
    why = "expected a frame number (1 or more), found \"" + EchoToken(frame) + "\"";
    return false;
  }
  event.frame = static_cast<uint32_t>(n);
  words >> device;
  if (device == "close") {
    event.kind = Kind::Close;
  } else if (device == "time") {
    std::string micros;
    words >> micros;
    int64_t us = 0;
    // RecordTime caps what it writes at the same limit, so recorded times pass this check.
    if (!ParseNumber(micros, 0, MaxFrameMicros, us)) {
      why = "expected \"time MICROSECONDS\" (0 to " + std::to_string(MaxFrameMicros) + ", 10 seconds)";
      return false;
    }
    event.kind = Kind::Time;
    event.micros = static_cast<uint32_t>(us);
  } else if (device == "key") {
    std::string name;
    words >> action >> name;
    if (action == "down") event.kind = Kind::KeyDown;
    else if (action == "up") event.kind = Kind::KeyUp;
    else {
      why = "expected \"key down NAME\" or \"key up NAME\"";
      return false;
    }
    event.key = KeyFromName(name);
    // Zero is KeyFromName's answer for a name it does not know.
    if (event.key == 0) {
      why = name.empty() ? "missing key name" : "unknown key name \"" + EchoToken(name) + "\"";
      return false;
    }
  } else if (device == "mouse") {
    words >> action;
    if (action == "move") {
      std::string x, y;
      words >> x >> y;
      int64_t vx = 0, vy = 0;
      // The limits are those of a signed 16-bit coordinate, which is what a mouse message carries.
      // Negative values are valid and lie left of or above the client area.
      if (!ParseNumber(x, -32768, 32767, vx) || !ParseNumber(y, -32768, 32767, vy)) {
        why = "expected \"mouse move X Y\" with whole-number client coordinates";
        return false;
      }
      event.kind = Kind::MouseMove;
      event.x = static_cast<int32_t>(vx);
      event.y = static_cast<int32_t>(vy);
    } else if (action == "down" || action == "up" || action == "dblclick") {
      std::string button;
      words >> button;
      if (!ParseButton(button, event.button)) {
        why = "expected the button \"left\" or \"right\"";
        return false;
      }
      event.kind = action == "down" ? Kind::MouseDown : action == "up" ? Kind::MouseUp : Kind::MouseDoubleClick;
    } else {
      why = "expected \"mouse move\", \"mouse down\", \"mouse up\" or \"mouse dblclick\"";
      return false;
    }
  } else {
    why = device.empty() ? "missing event after the frame number"
                         : "unknown event \"" + EchoToken(device) + "\" (expected key, mouse, close or time)";
    return false;
  }
  // Any word left over is an error, so "5 close now" is refused instead of being half understood.
  if (words >> extra) {
    why = "unexpected \"" + EchoToken(extra) + "\" at the end of the line";
    return false;
  }
  return true;
}

}  // namespace

// Names are matched with their case: "LEFT" is known, "left" gives 0. A name added to the table
// must also be added to the list in NameOfKey, or recordings cannot write it.
uint32_t KeyFromName(const std::string& name) {
  struct Named {
    const char* name;
    uint32_t vk;
  };
  static constexpr Named Table[] = {
      {"LEFT", win::VK_LEFT},     {"RIGHT", win::VK_RIGHT},     {"UP", win::VK_UP},
      {"DOWN", win::VK_DOWN},     {"ESCAPE", win::VK_ESCAPE},   {"RETURN", win::VK_RETURN},
      {"SPACE", win::VK_SPACE},   {"TAB", win::VK_TAB},         {"BACK", win::VK_BACK},
      {"SHIFT", win::VK_SHIFT},   {"CONTROL", win::VK_CONTROL}, {"ALT", win::VK_MENU},
      {"INSERT", win::VK_INSERT}, {"DELETE", win::VK_DELETE},   {"HOME", win::VK_HOME},
      {"END", win::VK_END},       {"PRIOR", win::VK_PRIOR},     {"NEXT", win::VK_NEXT},
  };
  for (const auto& entry : Table)
    if (name == entry.name) return entry.vk;
  // Windows uses the ASCII codes of capital letters and digits as their key codes, so the
  // character is the result.
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
    return static_cast<uint32_t>(name[0]);
  int64_t n = 0;
  // F1 to F12 are consecutive codes: F12 gives VK_F1 + 11. The length test leaves a lone "F" to
  // the letter case above.
  if (name.size() >= 2 && name[0] == 'F' && ParseNumber(name.substr(1), 1, 12, n))
    return win::VK_F1 + static_cast<uint32_t>(n - 1);
  if (name.size() == 7 && name.starts_with("NUMPAD") && name[6] >= '0' && name[6] <= '9')
    return win::VK_NUMPAD0 + static_cast<uint32_t>(name[6] - '0');
  return 0;
}

// Stops at the first bad line; `events` then still holds the lines accepted before it, so it is to
// be used only on success.
bool Parse(const std::string& text, const std::string& fileName, std::vector<Event>& events, std::string& error) {
  events.clear();
  std::istringstream lines(text);
  std::string line;
  // Several lines may name the same frame; they keep their order in the file.
  uint32_t lastFrame = 0;
  // Blank and comment lines are counted too, so the number in a message matches the one in an
  // editor.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    // Load reads the file in binary mode, so a script with Windows line ends still has its
    // carriage return here, where it would otherwise stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream words(line);
    // A new event for each line, so no field from the line before is carried over.
    Event event;
    std::string why;
    if (!ParseLine(words, event, why)) {
      error = fileName + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    // A script is read as a time line: a line for an earlier frame is a mistake, not a reordering.
    if (event.frame < lastFrame) {
      error = fileName + ":" + std::to_string(number) + ": frame " + std::to_string(event.frame) +
              " comes after frame " + std::to_string(lastFrame) + " (frame numbers must not go backwards)";
      return false;
    }
    lastFrame = event.frame;
    events.push_back(event);
  }
  return true;
}

bool Load(const std::string& path, std::vector<Event>& events, std::string& error) {
  std::error_code ec;
  // On Linux a folder can be opened as a stream and then yields nothing, which would pass for an
  // empty script.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder, not a script";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open the script";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  // A file without events is a valid script and gives an empty list.
  return Parse(text.str(), path, events, error);
}

void Use(std::vector<Event> events) {
  // Drops the previous script and sets both cursors back to the start. Splitting the list keeps
  // the order within each part.
  State = Delivery{};
  for (Event& e : events) (e.kind == Kind::Time ? State.times : State.events).push_back(e);
}

// With times for frames 3 and 7, asking for 5 skips the first and returns null; asking for 7
// returns the second. The cursor stays on a match, so asking again for the same frame gives the
// same answer. The pointer leads into State and is valid until the next call of Use.
const uint32_t* TimeFor(uint32_t frame) {
  while (State.nextTime < State.times.size() && State.times[State.nextTime].frame < frame) ++State.nextTime;
  if (State.nextTime < State.times.size() && State.times[State.nextTime].frame == frame)
    return &State.times[State.nextTime].micros;
  return nullptr;
}

bool HasTimes() { return !State.times.empty(); }

std::string NameOfKey(uint32_t vk) {
  static const char* const Named[] = {"LEFT", "RIGHT", "UP", "DOWN", "ESCAPE", "RETURN", "SPACE", "TAB", "BACK",
                                      "SHIFT", "CONTROL", "ALT", "INSERT", "DELETE", "HOME", "END", "PRIOR", "NEXT"};
  // Looking each name up through KeyFromName keeps the key codes in one table only.
  for (const char* name : Named)
    if (KeyFromName(name) == vk) return name;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  // Appended, not "F" + ...: GCC 12 warns falsely (-Wrestrict) on inserting before a temporary.
  if (vk >= win::VK_F1 && vk < win::VK_F1 + 12) return std::string("F").append(std::to_string(vk - win::VK_F1 + 1));
  if (vk >= win::VK_NUMPAD0 && vk <= win::VK_NUMPAD0 + 9)
    return std::string("NUMPAD").append(std::to_string(vk - win::VK_NUMPAD0));
  return {};
}

namespace {

// Events that arrive now reach the program before the next frame runs.
void WriteLine(const std::string& text) {
  if (!Record.file) return;
  // With Current() at 9, a press of the left arrow is written as "10 key down LEFT", which
  // DeliverFor(10) hands over on replay.
  const std::string line = std::to_string(frames::Current() + 1) + " " + text + "\n";
  if (std::fputs(line.c_str(), Record.file) < 0) Record.failed = true;
}

}  // namespace

bool StartRecording(const std::string& path, std::string& error) {
  // A recording still running is closed first; resetting Record before that would lose its open
  // file and its failure report.
  StopRecording();
  Record = Recorder{};
  Record.file = std::fopen(path.c_str(), "w");
  if (!Record.file) {
    error = "--record " + path + ": cannot write the file";
    return false;
  }
  Record.path = path;
  // Each line reaches the file whole when it is written: a run that is killed
  // leaves a script of complete lines.
  std::setvbuf(Record.file, nullptr, _IOLBF, 0);
  std::fputs("# Recorded input: replay with --headless --script FILE (the \"time\" lines keep the frames' times)\n",
             Record.file);
  return true;
}

void StopRecording() {
  if (!Record.file) return;
  // Closing writes out what is still buffered, so a full disk may show itself only here.
  if (std::fclose(Record.file) != 0) Record.failed = true;
  // With the pointer cleared, a second call does nothing and Recording() turns false.
  Record.file = nullptr;
  if (Record.failed) {
    std::fprintf(stderr, "error: the recording %s could not be written completely\n", Record.path.c_str());
    NoteOutputFailure();
  }
}

bool Recording() { return Record.file != nullptr; }

void RecordKey(uint32_t vk, bool down) {
  if (!Record.file) return;
  const std::string name = NameOfKey(vk);
  // A key the script format cannot name stays in the file as a note.
  if (name.empty()) WriteLine(std::string("# key ") + (down ? "down" : "up") + " " + std::to_string(vk) + " (no script name)");
  else WriteLine(std::string("key ") + (down ? "down " : "up ") + name);
}

void RecordMouseMove(int32_t x, int32_t y) {
  if (Record.file) WriteLine("mouse move " + std::to_string(x) + " " + std::to_string(y));
}

void RecordMouseButton(int32_t button, bool down, bool doubleClick) {
  // The script format has names for these two buttons only, and the test also keeps the index into
  // `skipUp` within its two entries.
  if (!Record.file || button < 0 || button > 1) return;
  const char* name = button == 0 ? "left" : "right";
  if (!down && Record.skipUp[button]) {
    Record.skipUp[button] = false;  // a script's double click releases the button itself
    return;
  }
  // A real double click arrives as down, up, down with the flag, up. It is written as "mouse
  // down", "mouse up" and "mouse dblclick", and the last release is swallowed by the test above.
  if (down && doubleClick) {
    Record.skipUp[button] = true;
    WriteLine(std::string("mouse dblclick ") + name);
    return;
  }
  WriteLine(std::string("mouse ") + (down ? "down " : "up ") + name);
}

void RecordClose() {
  if (Record.file) WriteLine("close");
}

void RecordTime(uint32_t frame, uint64_t micros) {
  if (!Record.file) return;
  // A stalled clock (a suspended machine, a debugger) is kept at what a script may say.
  if (micros > MaxFrameMicros) {
    if (std::fprintf(Record.file, "# frame %u: the clock ran %llu us, kept at %u\n", frame,
                     static_cast<unsigned long long>(micros), MaxFrameMicros) < 0)
      Record.failed = true;
    // A gap of 12 seconds is written as 10000000, because ParseLine would refuse the larger number
    // on replay.
    micros = MaxFrameMicros;
  }
  // Written directly instead of through WriteLine, since the caller says which frame the time
  // belongs to.
  if (std::fprintf(Record.file, "%u time %u\n", frame, static_cast<uint32_t>(micros)) < 0) Record.failed = true;
}

// Returns whether anything was handed over. Calling it again for the same frame delivers nothing,
// because the cursor has already passed those events.
bool DeliverFor(uint32_t frame) {
  bool any = false;
  // Events for frames already past (a script that names frame 1 in a program
  // that was idle) are delivered at the first chance.
  while (State.next < State.events.size() && State.events[State.next].frame <= frame) {
    // The cursor moves on before the event is sent, so a nested call made while it is handled
    // would start with the next event.
    const Event& e = State.events[State.next++];
    any = true;
    switch (e.kind) {
      case Kind::KeyDown: events::Key(e.key, true, false); break;
      case Kind::KeyUp: events::Key(e.key, false, false); break;
      case Kind::MouseMove: events::MouseMove(e.x, e.y); break;
      case Kind::MouseDown: events::MouseButton(e.button, true, false); break;
      case Kind::MouseUp: events::MouseButton(e.button, false, false); break;
      case Kind::MouseDoubleClick:
        // One script line stands for both the second press and its release, so both arrive in the
        // same frame.
        events::MouseButton(e.button, true, true);
        events::MouseButton(e.button, false, false);
        break;
      case Kind::Close: events::CloseRequest(); break;
      case Kind::Time: break;  // kept apart by Use()
    }
  }
  return any;
}

}  // namespace plat::script
