// The instance link on Windows: named objects are the system's own named
// mutexes, and a window is reached through a named event its process waits
// on, so the running instance brings its own window to the front (which
// Windows allows the process that has the user's attention to grant).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <functional>

#include "kernel/instance_link.h"
#include "kernel/wide_win32.h"
#include "plat/text.h"

namespace plat::link {
namespace {

HANDLE ListenEvent = nullptr;
std::string ListenName;

// Kernel object names of one session; a directory a test chose keeps its own.
std::string ObjectPrefix() {
  const std::string& chosen = ChosenRuntimeDirectory();
  if (chosen.empty()) return "Local\\om-";
  char tag[24];
  std::snprintf(tag, sizeof tag, "%016zx-", std::hash<std::string>{}(chosen));
  return "Local\\om-" + std::string(tag);
}

std::string EventName(const std::string& className, const std::string& title) {
  const size_t hash = std::hash<std::string>{}(className + '\n' + title);
  char name[40];
  std::snprintf(name, sizeof name, "win-%016zx", hash);
  return ObjectPrefix() + name;
}

struct MutexHold final : NameHold {
  HANDLE mutex = nullptr;
  ~MutexHold() override { CloseHandle(mutex); }
};

}  // namespace

std::string RuntimeDirectory() { return ObjectPrefix(); }

std::unique_ptr<NameHold> HoldName(const std::string& name, bool& heldElsewhere) {
  heldElsewhere = false;
  // One session's namespace; the name made safe for it as for a file name on other hosts.
  const std::wstring wide = Utf8ToWide(ObjectPrefix() + "mutex-" + SafeFileName(name));
  auto hold = std::make_unique<MutexHold>();
  hold->mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
  if (!hold->mutex) {
    heldElsewhere = GetLastError() == ERROR_ACCESS_DENIED;  // made by another user's process
    return nullptr;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    heldElsewhere = true;
    return nullptr;  // the handle closes: this process takes no part in keeping the name
  }
  return hold;
}

void Listen(const std::string& className, const std::string& title) {
  StopListening();
  NoteWindowOpened();
  if (!SharedNames()) return;  // a headless window is nobody else's to raise
  const std::string name = EventName(className, title);
  const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, Utf8ToWide(name).c_str());
  if (!event) return;
  ListenEvent = event;
  ListenName = name;
}

void StopListening() {
  if (!ListenEvent) return;
  CloseHandle(ListenEvent);
  ListenEvent = nullptr;
  ListenName.clear();
}

std::string Find(const std::string& className, const std::string& title) {
  const std::string name = EventName(className, title);
  if (name == ListenName) return {};
  const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, Utf8ToWide(name).c_str());
  if (!event) return {};
  CloseHandle(event);
  return name;
}

bool SendRaise(const std::string& name) {
  const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, Utf8ToWide(name).c_str());
  if (!event) return false;
  AllowSetForegroundWindow(ASFW_ANY);  // the user started this process: pass the right on
  const bool sent = SetEvent(event) != FALSE;
  CloseHandle(event);
  return sent;
}

int Poll() {
  if (!ListenEvent) return 0;
  // An auto-reset event: requests that arrived together bring the window up once.
  return WaitForSingleObject(ListenEvent, 0) == WAIT_OBJECT_0 ? 1 : 0;
}

}  // namespace plat::link
