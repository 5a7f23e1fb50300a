// MIDI music: one piece through MCI command strings, started again from the
// beginning on the completion notice while the loop flag is set.
#include "om/midi.h"

#include <cstdio>
#include <string>

#include "om/shell.h"
#include "shell/fixed_text.h"
#include "win/mci.h"

MidiStateRecord MidiState;

namespace omSound {

namespace {

constexpr size_t CommandSize = 260;

void Send(const char* command, win::HWND notify = nullptr) { win::mciSendStringA(command, nullptr, 0, notify); }

}  // namespace

int32_t InitMidi() {
  MidiState.Open = 0;
  MidiState.Finished = 0;
  MidiState.Loop = 1;
  return 1;
}

int32_t PlayMidi(const char* fileName, int32_t loop) {
  char open[CommandSize];
  const std::string path = std::string(ExeDirectory(0)) + (fileName ? fileName : "");
  const int n = std::snprintf(open, sizeof open, "open \"%s\" type sequencer alias midi", path.c_str());
  if (MidiState.Open == 1) StopMidi();
  // A command that does not fit is not sent cut short: the open fails instead.
  const bool fits = n > 0 && static_cast<size_t>(n) < sizeof open;
  if (fits) Send(open);
  Send("seek midi to start");
  const int32_t result = static_cast<int32_t>(win::mciSendStringA("play midi notify", nullptr, 0, AppState.MainWindow));
  MidiState.Open = 1;
  MidiState.Finished = 0;
  MidiState.Loop = loop;
  return result;
}

void OnMidiNotify() {
  if (MidiState.Loop == 1) {
    Send("seek midi to start");
    Send("play midi notify", AppState.MainWindow);
  } else {
    StopMidi();
  }
  MidiState.Finished = 1;
}

void StopMidi() {
  if (MidiState.Open != 1) return;
  Send("stop midi");
  Send("close midi");
  MidiState.Open = 0;
}

void CloseMidi() {
  Send("stop midi");
  Send("close midi");
}

void StopMidiLoop() { MidiState.Loop = 0; }

}  // namespace omSound
