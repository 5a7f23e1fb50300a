// The shell's own record of what went wrong during a run, for the exit status
// and for the developer: the error box says what failed, this says where.
#pragma once
#include <cstdint>

namespace shell {

// True once ReportError has run since the last ResetErrorCount (the start of WinMain).
bool ErrorWasReported();
void ResetErrorCount();
// A file a loader could not read: its host path on stderr and in the debug log, once per failure.
void NoteUnreadableFile(const char* location, const char* windowsPath);

// A pack that could not be opened, reported for what it is: no name given (an
// empty path, or the program's folder alone), a named file that does not exist,
// or one that cannot be read; the host path on stderr and in the debug log.
// Returns ReportError's 0.
int32_t ReportPackNotOpened(const char* location, const char* windowsPath);

}  // namespace shell
