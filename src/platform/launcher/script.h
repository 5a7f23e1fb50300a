// Input scripts: "N EVENT" lines whose events reach the program as window
// messages before frame N runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::script {

enum class Kind { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, MouseDoubleClick, Close };

struct Event {
  uint32_t frame = 0;
  Kind kind = Kind::Close;
  uint32_t key = 0;     // virtual-key code
  int32_t x = 0, y = 0;  // client coordinates
  int32_t button = 0;   // 0 left, 1 right
};

// Parses a whole script; on failure `error` is "FILE:LINE: reason".
bool Parse(const std::string& text, const std::string& fileName, std::vector<Event>& events, std::string& error);
bool Load(const std::string& path, std::vector<Event>& events, std::string& error);

void Use(std::vector<Event> events);
// Delivers the events of `frame`; returns false when it had none.
bool DeliverFor(uint32_t frame);

// Virtual-key code of a script key name (LEFT, F1, A, NUMPAD0 ...), 0 when unknown.
uint32_t KeyFromName(const std::string& name);

}  // namespace plat::script
