// Named mutexes: a real guard between processes (the instance link holds the
// name, and the host releases it if a process dies); within one process when
// names are not shared (headless runs).
#include <map>
#include <memory>
#include <string>

#include "kernel/handles.h"
#include "kernel/instance_link.h"
#include "win/kernel.h"

namespace plat {
namespace {

// Names held in this process when names are not shared: a name exists while a handle keeps its token.
std::map<std::string, std::weak_ptr<int>> LocalNames;

struct NamedMutex final : win::KernelObject {
  std::unique_ptr<link::NameHold> hold;
  bool owned = false;
  std::shared_ptr<int> localToken;
};

}  // namespace
}  // namespace plat

namespace win {

HANDLE CreateMutexA(void*, BOOL initialOwner, const char* name) {
  auto mutex = std::make_unique<plat::NamedMutex>();
  if (!name || !*name) {
    mutex->owned = initialOwner != FALSE;
    SetLastError(ERROR_SUCCESS);
    return plat::handles::Add(std::move(mutex));
  }
  if (!plat::link::SharedNames()) {
    std::weak_ptr<int>& slot = plat::LocalNames[name];
    mutex->localToken = slot.lock();
    const bool exists = mutex->localToken != nullptr;
    if (!exists) slot = mutex->localToken = std::make_shared<int>(0);
    mutex->owned = !exists && initialOwner != FALSE;
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return plat::handles::Add(std::move(mutex));
  }
  bool heldElsewhere = false;
  mutex->hold = plat::link::HoldName(name, heldElsewhere);
  if (!mutex->hold) {
    if (!heldElsewhere) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    plat::link::NoteHeldElsewhere(name);
    SetLastError(ERROR_ALREADY_EXISTS);
    return plat::handles::Add(std::move(mutex));
  }
  mutex->owned = initialOwner != FALSE;
  SetLastError(ERROR_SUCCESS);
  return plat::handles::Add(std::move(mutex));
}

BOOL ReleaseMutex(HANDLE handle) {
  auto* mutex = plat::handles::Get<plat::NamedMutex>(handle);
  if (!mutex || !mutex->owned) {
    SetLastError(288);  // ERROR_NOT_OWNER
    return FALSE;
  }
  mutex->owned = false;
  return TRUE;
}

}  // namespace win
