// The instance link on POSIX: lock files held with flock for named objects,
// and a datagram socket per listening window, in the runtime directory.
#include "kernel/instance_link.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace plat::link {
namespace {

// Stays -1 while nothing listens. It changes together with ListenPath, so Poll and StopListening
// test the socket and Find compares the path.
int ListenSocket = -1;
std::string ListenPath;
constexpr char RaiseRequest[] = "raise";

std::string SocketPath(const std::string& className, const std::string& title) {
  // Socket paths are short (108 bytes); a hash of the names keeps them so.
  const size_t hash = std::hash<std::string>{}(className + '\n' + title);
  // The newline keeps the pairs "ab", "c" and "a", "bc" apart before hashing. The name is 26
  // characters with its 16 hex digits. Listener and finder must arrive at the same hash to meet at
  // the same path.
  char name[40];
  std::snprintf(name, sizeof name, "/win-%016zx.sock", hash);
  return RuntimeDirectory() + name;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path is refused because the terminating null must fit too: with 108
  // bytes the longest path is 107.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::string RuntimeDirectory() {
  std::string dir;
  if (const std::string& chosen = ChosenRuntimeDirectory(); !chosen.empty()) {
    dir = chosen;
  } else if (const char* env = std::getenv("OM_RUNTIME_DIR"); env && *env) {
    dir = env;
  } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    dir = std::string(xdg) + "/om";
  } else {
    dir = "/tmp/om-" + std::to_string(getuid());
  }
  // The directory usually exists already and mkdir then fails, so the result is not checked. Only
  // the last component is created.
  mkdir(dir.c_str(), 0700);
  return dir;
}

namespace {

struct LockFileHold final : NameHold {
  int fd = -1;
  ~LockFileHold() override { close(fd); }  // closing drops the lock
};

}  // namespace

// The lock tells whether a name is held, not the file, which stays on disk after release. An flock
// lock belongs to one open of the file, so a second hold on the same name within this process also
// reports heldElsewhere.
std::unique_ptr<NameHold> HoldName(const std::string& name, bool& heldElsewhere) {
  heldElsewhere = false;
  const std::string path = RuntimeDirectory() + "/mutex-" + SafeFileName(name) + ".lock";
  auto hold = std::make_unique<LockFileHold>();
  // Without O_CLOEXEC a program started from here would inherit the descriptor and keep the lock
  // alive after this process ended.
  hold->fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (hold->fd < 0) return nullptr;
  // The lock marks that the name exists; whoever holds it took it first.
  if (flock(hold->fd, LOCK_EX | LOCK_NB) != 0) {
    heldElsewhere = true;
    return nullptr;
  }
  return hold;
}

void Listen(const std::string& className, const std::string& title) {
  StopListening();
  // Noted before the SharedNames test, so headless windows are reported as well.
  NoteWindowOpened();
  if (!SharedNames()) return;  // a headless window is nobody else's to raise
  const std::string path = SocketPath(className, title);
  sockaddr_un address;
  if (!FillAddress(path, address)) return;
  // Non-blocking, because Poll reads until recv fails and would otherwise hang on an empty queue.
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  unlink(path.c_str());  // left behind by an instance that did not end cleanly
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return;
  }
  // Set only once bind has succeeded, so StopListening unlinks no path that this process failed to
  // bind.
  ListenSocket = fd;
  ListenPath = path;
}

void StopListening() {
  if (ListenSocket < 0) return;
  close(ListenSocket);
  unlink(ListenPath.c_str());
  ListenSocket = -1;
  ListenPath.clear();
}

std::string Find(const std::string& className, const std::string& title) {
  const std::string path = SocketPath(className, title);
  if (path == ListenPath) return {};
  sockaddr_un address;
  if (!FillAddress(path, address)) return {};
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  // Connecting a datagram socket sends nothing. It fails when the file is absent or when no open
  // socket stands behind it, which rules out leftovers.
  const bool listening = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return listening ? path : std::string{};
}

bool SendRaise(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return false;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const ssize_t sent = sendto(fd, RaiseRequest, sizeof RaiseRequest - 1, 0,
                              reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
  // True means the request was queued with the receiver; the window comes up only after that
  // process calls Poll.
  return sent > 0;
}

int Poll() {
  if (ListenSocket < 0) return 0;
  int raises = 0;
  char buffer[64];
  // Drains the queue, one datagram per recv. Two "raise" messages and one other return 2; a longer
  // message fails the length test.
  for (;;) {
    const ssize_t got = recv(ListenSocket, buffer, sizeof buffer, 0);
    if (got < 0) break;
    if (static_cast<size_t>(got) == sizeof RaiseRequest - 1 && std::memcmp(buffer, RaiseRequest, got) == 0) ++raises;
  }
  return raises;
}

}  // namespace plat::link
