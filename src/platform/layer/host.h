// What the host the layer runs in needs between frames and around files: nothing
// on the desktop; in the browser the page gets its turn every frame (a frame never
// blocks it) and written files are carried into the browser's storage.
#pragma once
#include <string>

namespace plat::host {

// At the end of every frame. In the browser: gives the page its turn, the next
// animation frame on the real clock (unless the frame already waited for one), a
// short turn on the virtual clock; then keeps the files changed during the frame.
void BetweenFrames(bool virtualClock);
// The display's next refresh, in the browser the next animation frame.
void WaitAnimationFrame();
// The file at the host path was opened for writing or removed: keep it (in the
// browser, in the page's IndexedDB by the end of the frame; the page puts it back
// in place when it loads again).
void NoteFileChanged(const std::string& hostPath);
// Before the layer stops: what is not kept yet is kept now.
void Flush();
// Whether the host runs threads. The browser build has none: its sound callback
// runs on the page's thread, between frames.
bool HasThreads();
// main()'s last word: gives the exit status to the host. The browser ends the
// program there (its loop was unwound at the frame waits, so returning from
// main would not reach the page) and tells the page the status.
int EndProgram(int status);

}  // namespace plat::host
