// What every host's instance link shares: which runs share names, what a
// run noted about other instances, and file-safe forms of names.
#include "kernel/instance_link.h"

#include <cstdio>

#include "plat/platform.h"

namespace plat::link {
namespace {

std::string Override;
Report Noted;

}  // namespace

const std::string& ChosenRuntimeDirectory() { return Override; }
void SetRuntimeDirectory(const std::string& directory) { Override = directory; }

bool SharedNames() { return !Override.empty() || (IsStarted() && ActiveBackend() == Backend::Sdl); }
void ResetReport() { Noted = Report{}; }
void NoteHeldElsewhere(const std::string& name) { Noted.heldElsewhere = name; }
void NoteRaised() { Noted.raised = true; }
void NoteWindowOpened() { Noted.windowOpened = true; }
const Report& CurrentReport() { return Noted; }

std::string SafeFileName(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out.substr(0, 200);
}

}  // namespace plat::link
