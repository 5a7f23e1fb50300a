// MCI command strings for the sequencer device: a small parser (a quoted
// argument is one argument, and nothing in an argument can add a keyword),
// one open MIDI song at a time, and the completion notices of "play ... notify".
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio.h"
#include "winmm/midi_synth.h"
#include "win/crt.h"
#include "win/mci.h"
#include "win/user.h"

namespace plat::mci {
namespace {

using win::MCIERROR;

constexpr win::LPARAM DeviceId = 1;
constexpr long MaxFileBytes = 16 * 1024 * 1024;

// Open sets open, alias and song together, so song is non-null while open is true. Play, Seek and
// Status rely on that and use song unchecked.
struct Device {
  bool open = false;
  std::string alias;  // as given, compared without regard to case
  std::shared_ptr<const midi::Song> song;
  win::HWND notifyWindow = nullptr;  // of a pending "play ... notify"
  bool paused = false;
};
Device State;

// Folds ASCII letters only, so the result does not depend on the locale.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits at blanks outside quotes: open "a b.mid" alias m gives four tokens, the second being a
// b.mid with quoted set. An empty pair of quotes gives an empty token.
MCIERROR Tokenize(std::string_view command, std::vector<Token>& tokens) {
  size_t i = 0;
  while (i < command.size()) {
    const char c = command[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    Token t;
    if (c == '"') {
      const size_t close = command.find('"', i + 1);
      if (close == std::string_view::npos) return win::MCIERR_NO_CLOSING_QUOTE;
      t.text = std::string(command.substr(i + 1, close - i - 1));
      t.quoted = true;
      i = close + 1;
      // A closing quote must end the argument, so text glued to it is refused rather than read as
      // another word.
      if (i < command.size() && command[i] != ' ' && command[i] != '\t') return win::MCIERR_EXTRA_CHARACTERS;
    } else {
      const size_t end = command.find_first_of(" \t\r\n", i);
      t.text = std::string(command.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end == std::string_view::npos ? command.size() : end;
      // A quote inside a word would start an argument the command did not mean.
      if (t.text.find('"') != std::string::npos) return win::MCIERR_INVALID_DEVICE_NAME;
    }
    tokens.push_back(std::move(t));
  }
  return 0;
}

bool IsKeyword(const Token& t, const char* keyword) { return !t.quoted && SameName(t.text, keyword); }

// Cuts the text to fit and always terminates it: "stopped" into 5 bytes leaves "stop" and returns
// the overflow error. With no buffer there is nothing to write, and that counts as success.
MCIERROR Reply(char* reply, win::UINT size, std::string_view text) {
  if (!reply || size == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(reply, text.data(), n);
  reply[n] = '\0';
  return n < text.size() ? win::MCIERR_PARAM_OVERFLOW : 0;
}

// Accepts digits only, with no sign or blank. Ten digits at most keep the value below 10^10, so
// the callers' multiplication by 1000 cannot overflow 64 bits.
bool ParseMs(const std::string& text, uint64_t& ms) {
  if (text.empty() || text.size() > 10) return false;
  ms = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    ms = ms * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// Posts the pending notice, if there is one, and forgets the window, so one "notify" request
// yields at most one message.
void Notify(win::WPARAM code) {
  if (!State.notifyWindow) return;
  win::HWND window = State.notifyWindow;
  State.notifyWindow = nullptr;
  win::PostMessageA(window, win::MM_MCINOTIFY, code, DeviceId);
}

// The notice must go out before State is cleared, because State holds the window it is for.
// Unacquire pairs with the Acquire in Open.
void CloseDevice() {
  if (!State.open) return;
  Notify(win::MCI_NOTIFY_ABORTED);
  midi::Unload();
  audio::Unacquire();
  State = Device{};
}

// Sets out only on success; on an error the caller's pointer is unchanged.
MCIERROR ReadSong(const std::string& path, std::shared_ptr<const midi::Song>& out) {
  std::FILE* f = win::fopen(path.c_str(), "rb");
  if (!f) return win::MCIERR_FILE_NOT_FOUND;
  std::vector<uint8_t> bytes;
  // From here -1 marks any failure (seek, size over the limit, short read), so that every path
  // reaches the one fclose before the error is returned.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size >= 0 && size <= MaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
    bytes.resize(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) size = -1;
  } else {
    size = -1;
  }
  std::fclose(f);
  if (size < 0) return win::MCIERR_INVALID_FILE;
  auto song = std::make_shared<midi::Song>();
  std::string why;
  if (!midi::Parse(bytes, *song, why)) return win::MCIERR_INVALID_FILE;
  out = std::move(song);
  return 0;
}

// Checks the words first, then whether a device is open, then the file, the synthesizer and the
// audio output. State changes only after all of them succeed, so a failed open leaves the device
// closed. Without an alias, the file name as given becomes the alias.
MCIERROR Open(const std::vector<Token>& t) {
  if (t.size() < 2) return win::MCIERR_MISSING_PARAMETER;
  const std::string element = t[1].text;
  std::string alias = element;
  bool sequencer = false;
  for (size_t i = 2; i < t.size(); ++i) {
    // A value must follow: "type" or "alias" as the last word falls through to the unrecognized
    // keyword error.
    if (IsKeyword(t[i], "type") && i + 1 < t.size()) {
      if (!SameName(t[++i].text, "sequencer")) return win::MCIERR_INVALID_DEVICE_NAME;
      sequencer = true;
    } else if (IsKeyword(t[i], "alias") && i + 1 < t.size()) {
      alias = t[++i].text;
    } else if (IsKeyword(t[i], "wait") || IsKeyword(t[i], "shareable") || IsKeyword(t[i], "notify")) {
    } else {
      return win::MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  if (alias.empty() || alias.find('"') != std::string::npos) return win::MCIERR_INVALID_DEVICE_NAME;
  // Without "type sequencer" the extension has to show that the file is MIDI. "Song.MID" passes,
  // as case does not count; a name with no dot has an empty extension and is refused.
  if (!sequencer) {
    const size_t dot = element.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : element.substr(dot + 1);
    if (!SameName(ext, "mid") && !SameName(ext, "midi") && !SameName(ext, "rmi")) return win::MCIERR_INVALID_DEVICE_NAME;
  }
  // Only one device can be open, so a second open fails under any alias; the alias only decides
  // which error is returned.
  if (State.open) return SameName(State.alias, alias) ? win::MCIERR_DUPLICATE_ALIAS : win::MCIERR_DEVICE_OPEN;
  std::shared_ptr<const midi::Song> song;
  if (const MCIERROR e = ReadSong(element, song)) return e;
  std::string why;
  if (!midi::EnsureSynth(why)) {
    std::fprintf(stderr, "note: no MIDI music: %s\n", why.c_str());
    return win::MCIERR_HARDWARE;
  }
  if (!audio::Acquire(&why)) return win::MCIERR_HARDWARE;
  State.open = true;
  State.alias = alias;
  State.song = song;
  midi::Load(std::move(song));
  return 0;
}

MCIERROR Play(const std::vector<Token>& t, win::HWND window) {
  bool notify = false;
  for (size_t i = 2; i < t.size(); ++i) {
    if (IsKeyword(t[i], "notify")) {
      notify = true;
    } else if (IsKeyword(t[i], "from") && i + 1 < t.size()) {
      uint64_t ms;
      if (!ParseMs(t[++i].text, ms)) return win::MCIERR_BAD_INTEGER;
      // The song's length is in microseconds and the argument in milliseconds. A position exactly
      // at the end is still accepted.
      if (ms * 1000 > State.song->lengthUs) return win::MCIERR_OUTOFRANGE;
      midi::SeekUs(ms * 1000);
    } else if (!IsKeyword(t[i], "wait")) {
      return win::MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  // The earlier request is answered before the new window is stored; the other way round, the new
  // request would get the superseded notice.
  Notify(win::MCI_NOTIFY_SUPERSEDED);
  if (notify) State.notifyWindow = window;
  State.paused = false;
  // The result is dropped on purpose: an end left over from earlier playing would otherwise make
  // Poll report this play as finished.
  midi::TakeEnded();
  midi::Play();
  return 0;
}

// Reads every word before acting, so a refused seek leaves playback and a pending notice as they
// were. "seek m to 1500" moves to 1500000 microseconds.
MCIERROR Seek(const std::vector<Token>& t) {
  if (t.size() < 4 || !IsKeyword(t[2], "to")) return win::MCIERR_MISSING_PARAMETER;
  uint64_t us = 0;
  if (IsKeyword(t[3], "start")) {
    us = 0;
  } else if (IsKeyword(t[3], "end")) {
    us = State.song->lengthUs;
  } else {
    uint64_t ms;
    if (!ParseMs(t[3].text, ms)) return win::MCIERR_BAD_INTEGER;
    if (ms * 1000 > State.song->lengthUs) return win::MCIERR_OUTOFRANGE;
    us = ms * 1000;
  }
  for (size_t i = 4; i < t.size(); ++i)
    if (!IsKeyword(t[i], "wait") && !IsKeyword(t[i], "notify")) return win::MCIERR_UNRECOGNIZED_KEYWORD;
  Notify(win::MCI_NOTIFY_ABORTED);
  State.paused = false;
  midi::SeekUs(us);
  return 0;
}

// Times are answered in whole milliseconds, rounded down: 2999999 microseconds reads "2999".
MCIERROR Status(const std::vector<Token>& t, char* reply, win::UINT size) {
  if (t.size() < 3) return win::MCIERR_MISSING_PARAMETER;
  const Token& item = t[2];
  if (IsKeyword(item, "mode")) {
    return Reply(reply, size, midi::IsPlaying() ? "playing" : State.paused ? "paused" : "stopped");
  }
  if (IsKeyword(item, "length")) return Reply(reply, size, std::to_string(State.song->lengthUs / 1000));
  if (IsKeyword(item, "position")) return Reply(reply, size, std::to_string(midi::PositionUs() / 1000));
  if (IsKeyword(item, "ready")) return Reply(reply, size, "true");
  return win::MCIERR_UNRECOGNIZED_KEYWORD;
}

}  // namespace

// The order of the checks decides which error is returned: "open" comes first, as its second word
// is a file and not an alias; "close all" needs no alias and succeeds with nothing open; an
// unknown verb is reported before a wrong alias.
MCIERROR Execute(std::string_view command, char* reply, win::UINT replySize, win::HWND window) {
  // Cleared up front, so a command that fails or has no answer leaves an empty string.
  if (reply && replySize) reply[0] = '\0';
  std::vector<Token> t;
  if (const MCIERROR e = Tokenize(command, t)) return e;
  if (t.empty()) return win::MCIERR_MISSING_COMMAND_STRING;
  const Token& verb = t[0];
  if (IsKeyword(verb, "open")) return Open(t);
  if (t.size() < 2) return win::MCIERR_MISSING_PARAMETER;
  if (IsKeyword(verb, "close") && IsKeyword(t[1], "all")) {
    CloseDevice();
    return 0;
  }
  const bool known = IsKeyword(verb, "play") || IsKeyword(verb, "seek") || IsKeyword(verb, "stop") ||
                     IsKeyword(verb, "pause") || IsKeyword(verb, "resume") || IsKeyword(verb, "close") ||
                     IsKeyword(verb, "status");
  if (!known) return win::MCIERR_UNRECOGNIZED_COMMAND;
  // Past this check a device is open and its song is set, as the handlers below require.
  if (t[1].text.find('"') != std::string::npos || !State.open || !SameName(t[1].text, State.alias))
    return win::MCIERR_INVALID_DEVICE_NAME;
  if (IsKeyword(verb, "play")) return Play(t, window);
  if (IsKeyword(verb, "seek")) return Seek(t);
  if (IsKeyword(verb, "status")) return Status(t, reply, replySize);
  // Shared by stop, pause, resume and close, which accept "wait" and "notify" but do nothing with
  // them.
  for (size_t i = 2; i < t.size(); ++i)
    if (!IsKeyword(t[i], "wait") && !IsKeyword(t[i], "notify")) return win::MCIERR_UNRECOGNIZED_KEYWORD;
  if (IsKeyword(verb, "stop") || IsKeyword(verb, "pause")) {
    // Has to be read before Stop. Pausing a song that was not playing leaves paused false, so a
    // later "resume" does not start it.
    const bool wasPlaying = midi::IsPlaying();
    Notify(win::MCI_NOTIFY_ABORTED);
    midi::Stop();
    State.paused = wasPlaying && IsKeyword(verb, "pause");
    return 0;
  }
  if (IsKeyword(verb, "resume")) {
    if (State.paused) midi::Play();
    State.paused = false;
    return 0;
  }
  CloseDevice();  // close
  return 0;
}

// Reaching the end leaves the device open, and a notice goes out only if the play asked for one.
void Poll() {
  if (!State.open || !midi::TakeEnded()) return;
  Notify(win::MCI_NOTIFY_SUCCESSFUL);
}

// Unlike CloseDevice, this posts nothing: a pending notice is dropped with the state.
void Reset() {
  if (State.open) midi::Unload();
  State = Device{};
}

}  // namespace plat::mci

namespace win {

MCIERROR mciSendStringA(const char* command, char* reply, UINT replySize, HWND notifyWindow) {
  if (!command) {
    // Execute is not reached on this path, so the reply is cleared here too.
    if (reply && replySize) reply[0] = '\0';
    return MCIERR_MISSING_COMMAND_STRING;
  }
  plat::audio::Pump();  // the sequencer's state as of now, and any notice due
  return plat::mci::Execute(command, reply, replySize, notifyWindow);
}

}  // namespace win
