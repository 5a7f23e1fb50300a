// The desktop: the frame wait sleeps to the display's refresh, and files are on disk when closed.
#include "layer/host.h"

namespace plat::host {

void BetweenFrames(bool) {}
void WaitAnimationFrame() {}
void NoteFileChanged(const std::string&) {}
bool HasThreads() { return true; }
void Flush() {}
int EndProgram(int status) { return status; }

}  // namespace plat::host
