// What lets one instance of a program reach another: lock files for named
// mutexes and a local socket per top-level window, in one runtime directory.
#pragma once
#include <string>

namespace plat::link {

// $OM_RUNTIME_DIR, else $XDG_RUNTIME_DIR/om, else /tmp/om-<uid>; created on demand.
std::string RuntimeDirectory();
void SetRuntimeDirectory(const std::string& directory);  // tests
// A file name safe for any CP932 name: letters and digits kept, the rest hex-escaped.
std::string SafeFileName(const std::string& name);

// The window of this process listens under its class and title.
void Listen(const std::string& className, const std::string& title);
void StopListening();
// Address of a listening window of another process, or empty.
std::string Find(const std::string& className, const std::string& title);
bool SendRaise(const std::string& address);
// Handles requests that arrived; returns how many asked to raise the window.
int Poll();

// Named objects are shared with other processes only for runs with a real
// window (or when a test chose the runtime directory): a headless run is a
// tool, and neither takes nor respects another instance's guard.
bool SharedNames();
void ResetReport();
void NoteHeldElsewhere(const std::string& name);
void NoteRaised();
void NoteWindowOpened();
// A named mutex was held by another process; whether its window was raised, and whether this one opened one.
struct Report {
  std::string heldElsewhere;
  bool raised = false;
  bool windowOpened = false;
};
const Report& CurrentReport();

}  // namespace plat::link
