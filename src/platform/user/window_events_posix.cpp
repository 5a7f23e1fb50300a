// The signals that end a run on POSIX: SIGINT and SIGTERM close the window.
#include <signal.h>

#include "plat/platform.h"
#include "user/events.h"

namespace plat {

void CloseOnEndSignals() {
  struct sigaction action{};
  action.sa_handler = events::OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // a second signal while shutting down ends the process
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace plat
