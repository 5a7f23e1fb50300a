// What lets one instance of a program reach another: named objects held
// across processes and a way to reach another process's window. Each host
// has its form (instance_link_posix.cpp: lock files and local sockets in one
// runtime directory; instance_link_win32.cpp: the system's named mutexes and
// events); instance_link.cpp is what they share.
#pragma once
#include <memory>
#include <string>

namespace plat::link {

// POSIX: $OM_RUNTIME_DIR, else $XDG_RUNTIME_DIR/om, else /tmp/om-<uid>; created
// on demand. Windows: the names' own namespace, kept apart per chosen directory.
std::string RuntimeDirectory();
void SetRuntimeDirectory(const std::string& directory);  // tests
const std::string& ChosenRuntimeDirectory();              // empty unless a test chose one

// A named object held by this process for as long as the hold lives.
struct NameHold {
  virtual ~NameHold() = default;
};
// Takes the name across processes; null with `heldElsewhere` set when another
// process holds it, null alone when the host refused.
std::unique_ptr<NameHold> HoldName(const std::string& name, bool& heldElsewhere);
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
