// The shell's own record of what went wrong during a run, for the exit status
// and for the developer: the error box says what failed, this says where.
#pragma once

namespace shell {

// True once ReportError has run since the last ResetErrorCount (the start of WinMain).
bool ErrorWasReported();
void ResetErrorCount();
// A file a loader could not read: its host path on stderr and in the debug log, once per failure.
void NoteUnreadableFile(const char* location, const char* windowsPath);

}  // namespace shell
