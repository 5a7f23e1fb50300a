// The browser: the program's loop keeps its desktop shape and Asyncify unwinds it
// at these waits, so the page runs between two frames. The page's script
// (web/om-page.js) supplies the waits and the storage; without it the waits fall
// back to the browser's plain timers and files are not kept.
#include <emscripten.h>

#include <cstdio>
#include <set>
#include <string>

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

// Stores the files (paths one a line) in the page's IndexedDB, a missing one as
// removed; 0 when kept, else 1 and the page has shown why.
EM_JS(int, om_web_keep_files, (const char* paths), {
  var list = UTF8ToString(paths).split('\n').filter(function(p) { return p; });
  return Asyncify.handleSleep(function(wakeUp) {
    if (typeof OmPage === 'undefined') { wakeUp(1); return; }
    OmPage.keepFiles(list, function(ok) { wakeUp(ok ? 0 : 1); });
  });
});

struct State {
  bool waited = false;  // this frame already waited for an animation frame
  std::set<std::string> changed;
};
State S;

void Keep() {
  if (S.changed.empty()) return;
  std::string paths;
  for (const std::string& p : S.changed) paths += p + '\n';
  S.changed.clear();
  if (om_web_keep_files(paths.c_str()) != 0)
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

void NoteFileChanged(const std::string& hostPath) {
  // Files the program writes (settings) are few and small; a runaway writer is held to a bound.
  if (S.changed.size() < 256) S.changed.insert(hostPath);
}

bool HasThreads() { return false; }
void Flush() { Keep(); }

int EndProgram(int status) {
  Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  emscripten_force_exit(status);
  return status;
}

}  // namespace plat::host
