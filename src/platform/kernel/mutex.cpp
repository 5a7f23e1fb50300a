// Named mutexes as lock files held with flock in the runtime directory: a
// real guard between processes, released by the kernel if a process dies.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
  int fd = -1;
  bool owned = false;
  std::shared_ptr<int> localToken;
  ~NamedMutex() override {
    if (fd >= 0) close(fd);  // closing drops the lock
  }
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
  const std::string path = plat::link::RuntimeDirectory() + "/mutex-" + plat::link::SafeFileName(name) + ".lock";
  mutex->fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (mutex->fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // The lock marks that the mutex exists; whoever holds it created it first.
  if (flock(mutex->fd, LOCK_EX | LOCK_NB) != 0) {
    close(mutex->fd);
    mutex->fd = -1;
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
