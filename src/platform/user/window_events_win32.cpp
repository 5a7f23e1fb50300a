// The signals that end a run on Windows: Ctrl+C and Ctrl+Break in the console
// close the window. The runtime's handlers are one-shot, so a second press
// while shutting down ends the process.
#include <csignal>

#include "plat/platform.h"
#include "user/events.h"

namespace plat {

void CloseOnEndSignals() {
  std::signal(SIGINT, events::OnEndSignal);
  std::signal(SIGTERM, events::OnEndSignal);
  std::signal(SIGBREAK, events::OnEndSignal);
}

}  // namespace plat
