// Starting and stopping the platform layer and choosing its backend.
#pragma once
#include <string>
#include "plat/options.h"

namespace plat {

enum class Backend { Headless, Sdl };

// Starts the layer: the SDL backend when a display can be opened and --headless
// was not given, otherwise the headless one (with a note on stderr when the
// display was wanted but could not be opened). Returns false with a reason
// when the layer cannot run at all (a script that does not parse, for example).
bool Start(const Options& options, std::string& error);
void Stop();
Backend ActiveBackend();
bool IsStarted();

// Frames counted 1, 2, 3 ... as the main loop runs them (0 before the first).
uint32_t CurrentFrame();

// True when the program asked for its window and the window system could not
// open one: the program then ends without having run, which the launcher reports.
bool WindowFailed();

// From now on SIGINT and SIGTERM close the main window as its close button does
// (a second one ends the process at once).
void CloseOnEndSignals();

}  // namespace plat
