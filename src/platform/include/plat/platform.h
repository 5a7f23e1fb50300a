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
// An output the user asked for (a frame or sound capture) could not be written;
// the message has been printed, and the launcher ends with status 1.
void NoteOutputFailure();
bool OutputFailed();

// For tools on the framework: the folder GetModuleFileNameA reports the program in
// (a host path; empty: the program's real folder). The framework names every file
// relative to it.
void SetProgramDirectory(const std::string& hostDirectory);

// The name of a named mutex another process held when this run ended without a
// window of its own and without raising that process's window; empty otherwise.
std::string HeldByWindowlessInstance();

}  // namespace plat
