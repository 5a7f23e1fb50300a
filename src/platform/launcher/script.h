// Input scripts: "N EVENT" lines whose events reach the program as window
// messages before frame N runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::script {

// The longest frame a "time" line may give: far beyond any frame a real session
// shows (a stalled frame clock is recorded as this), short enough that a script's
// time lines cost mixing and capture in proportion to its size.
inline constexpr uint32_t MaxFrameMicros = 10'000'000;

// A token from a script as it is echoed in an error: at most 40 bytes, cut on a
// UTF-8 character boundary and marked with "…" when longer.
std::string EchoToken(const std::string& token);

enum class Kind { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, MouseDoubleClick, Close, Time };

struct Event {
  uint32_t frame = 0;
  Kind kind = Kind::Close;
  uint32_t key = 0;     // virtual-key code
  int32_t x = 0, y = 0;  // client coordinates
  int32_t button = 0;   // 0 left, 1 right
  uint32_t micros = 0;  // Time: how long the clock ran between the frame's start and the read before it
};

// Parses a whole script; on failure `error` is "FILE:LINE: reason".
bool Parse(const std::string& text, const std::string& fileName, std::vector<Event>& events, std::string& error);
bool Load(const std::string& path, std::vector<Event>& events, std::string& error);

void Use(std::vector<Event> events);
// Delivers the events of `frame`; returns false when it had none.
bool DeliverFor(uint32_t frame);
// The recorded time of `frame` ("N time MICROSECONDS"), if the script has one.
const uint32_t* TimeFor(uint32_t frame);
bool HasTimes();

// --record FILE: the input a session receives, written as a script as it arrives,
// with the time of every frame. False with a reason when the file cannot be made.
bool StartRecording(const std::string& path, std::string& error);
void StopRecording();
bool Recording();
void RecordKey(uint32_t virtualKey, bool down);
void RecordMouseMove(int32_t x, int32_t y);
void RecordMouseButton(int32_t button, bool down, bool doubleClick);
void RecordClose();
void RecordTime(uint32_t frame, uint64_t micros);  // kept at MaxFrameMicros
// Script name of a virtual-key code ("LEFT", "F1", "A" ...), empty when it has none.
std::string NameOfKey(uint32_t virtualKey);

// Virtual-key code of a script key name (LEFT, F1, A, NUMPAD0 ...), 0 when unknown.
uint32_t KeyFromName(const std::string& name);

}  // namespace plat::script
