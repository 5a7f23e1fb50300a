/*
 * Starts and stops the platform layer and holds its shared state: the backend, the one video
 * driver and the output-failure flag. Start stops a session still running, resets the services,
 * then picks a video driver and the clock to go with it. Stop flushes files and ends recording
 * before it resets the services and drops the driver. Video() also works before Start, by making a
 * headless driver on demand.
 */
#include "plat/platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "audio/audio.h"
#include "winmm/clock.h"
#include "ddraw/internal.h"
#include "ddraw/present.h"
#include "layer/host.h"
#include "layer/internal.h"
#include "kernel/instance_link.h"
#include "launcher/script.h"
#include "user/video_driver.h"
#include "user/window_system.h"

namespace plat {

namespace {

struct Layer {
  bool started = false;
  Backend backend = Backend::Headless;
  std::unique_ptr<VideoDriver> video;
  bool outputFailed = false;
};
Layer State;

bool DisplayWanted() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;  // the user chose a driver: let SDL try it
  return !HostVideoDrivers().empty();
}

// Runs in both Start and Stop. It empties the script too, so Start installs its events only
// afterwards.
void ResetCore() {
  windows::Reset();
  queue::Reset();
  frames::Reset();
  keyboard::Reset();
  mouse::Reset();
  boxes::Reset();
  beep::Reset();
  ime::Reset();
  script::Use({});
  audio::Reset();
}

}  // namespace

// The reference ends when Start, Stop or SetVideoDriver replaces the driver; do not keep it across
// them.
VideoDriver& Video() {
  if (!State.video) State.video = MakeHeadlessVideo();
  return *State.video;
}

void SetVideoDriver(std::unique_ptr<VideoDriver> driver) { State.video = std::move(driver); }

bool Start(const Options& options, std::string& error) {
  std::vector<script::Event> events;
  // Loaded before anything is stopped or reset, so a bad script leaves a running session as it
  // was; the later failures come after that session has ended.
  if (!options.scriptFile.empty() && !script::Load(options.scriptFile, events, error)) return false;
  if (State.started) Stop();
  SetCurrentOptions(options);
  ResetCore();
  State.outputFailed = false;
  link::ResetReport();

  // A windowed run without a display is refused: running on unseen, headless and
  // unbounded, would hide the mistake and never end.
  std::unique_ptr<VideoDriver> video;
  if (!options.headless) {
    std::string why;
    if (!DisplayWanted()) {
      error = "no display: DISPLAY and WAYLAND_DISPLAY are not set; use --headless for a run without a window";
      return false;
    }
    if (!(video = MakeSdlVideo(why))) {
      error = "no display: cannot open a window (" + why + "); use --headless for a run without a window";
      return false;
    }
  }
  // Decided while a null `video` still means no window; the next line fills it with the headless
  // driver.
  State.backend = video ? Backend::Sdl : Backend::Headless;
  if (!video) video = MakeHeadlessVideo();
  State.video = std::move(video);
  clock::UseVirtual(State.backend == Backend::Headless || options.virtualClock);
  frames::SetLimit(options.frames);
  script::Use(std::move(events));
  if (!options.recordFile.empty() && !script::StartRecording(options.recordFile, error)) return false;
  State.started = true;
  return true;
}

void Stop() {
  host::Flush();
  script::StopRecording();
  ResetCore();
  handles::Reset();
  joystick::Reset();
  display::Reset();
  present::Reset();
  gdi::ResetObjects();
  State.video.reset();
  State.started = false;
}

Backend ActiveBackend() { return State.backend; }
bool WindowFailed() { return windows::HostWindowFailed(); }
bool IsStarted() { return State.started; }
// The flag outlives Stop and is cleared by the next Start.
void NoteOutputFailure() { State.outputFailed = true; }
bool OutputFailed() { return State.outputFailed; }

std::string HeldByWindowlessInstance() {
  const link::Report& r = link::CurrentReport();
  return r.raised || r.windowOpened ? std::string{} : r.heldElsewhere;
}

}  // namespace plat
