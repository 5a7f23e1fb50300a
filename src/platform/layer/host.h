// What the host the layer runs in needs between frames and around files: nothing
// on the desktop; in the browser the page gets its turn every frame (a frame never
// blocks it) and written files are carried into the browser's storage.
#pragma once
#include <string>

namespace plat::host {

// At the end of every frame. In the browser: gives the page its turn, the next
// animation frame on the real clock (unless the frame already waited for one), a
// short turn on the virtual clock; then keeps files written during the frame.
void BetweenFrames(bool virtualClock);
// The display's next refresh, in the browser the next animation frame.
void WaitAnimationFrame();
// A file was opened for writing or removed: keep it (in the browser, by the next frame's end).
void NoteFileChanged();
// Before the layer stops: what is not kept yet is kept now.
void Flush();
// main()'s last word: gives the exit status to the host. The browser ends the
// program there (its loop was unwound at the frame waits, so returning from
// main would not reach the page) and tells the page the status.
int EndProgram(int status);

}  // namespace plat::host
