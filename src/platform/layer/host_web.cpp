// The browser: the program's loop keeps its desktop shape and Asyncify unwinds it
// at these waits, so the page runs between two frames. The page's script
// (web/om-page.js) supplies the waits and the storage; without it they fall back
// to the browser's plain timers.
#include <emscripten.h>

#include <cstdio>

#include "layer/host.h"

namespace {

// mode 0: the next animation frame; 1: a turn without waiting for the display.
EM_JS(void, om_web_wait_frame, (int mode), {
  Asyncify.handleSleep(function(wakeUp) {
    if (typeof OmPage !== 'undefined') OmPage.waitFrame(mode, wakeUp);
    else if (mode === 0) requestAnimationFrame(function() { wakeUp(); });
    else setTimeout(wakeUp, 0);
  });
});

// Carries the file system's persistent folders into IndexedDB; 0 when kept,
// else 1 and the page has shown why.
EM_JS(int, om_web_sync_files, (), {
  return Asyncify.handleSleep(function(wakeUp) {
    FS.syncfs(false, function(error) {
      if (!error) { wakeUp(0); return; }
      var why = (error && (error.message || error.errno)) || String(error);
      if (typeof OmPage !== 'undefined') OmPage.persistFailed(String(why));
      wakeUp(1);
    });
  });
});

struct State {
  bool waited = false;  // this frame already waited for an animation frame
  bool changed = false;
};
State S;

void Keep() {
  if (!S.changed) return;
  S.changed = false;
  if (om_web_sync_files() != 0)
    std::fprintf(stderr, "error: the settings could not be kept in the browser's storage; they are lost on reload\n");
}

}  // namespace

namespace plat::host {

void BetweenFrames(bool virtualClock) {
  if (!S.waited) om_web_wait_frame(virtualClock ? 1 : 0);
  S.waited = false;
  Keep();
}

void WaitAnimationFrame() {
  om_web_wait_frame(0);
  S.waited = true;
}

void NoteFileChanged() { S.changed = true; }
void Flush() { Keep(); }

int EndProgram(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  emscripten_force_exit(status);
  return status;
}

}  // namespace plat::host
