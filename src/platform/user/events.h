// Input as the window system delivers it. Backends, scripts and test controls
// all come through here, so every source of input behaves the same.
#pragma once
#include <cstdint>
#include "win/types.h"

namespace plat::events {

void Key(win::UINT virtualKey, bool down, bool repeat);
void MouseMove(int32_t clientX, int32_t clientY);
void MouseButton(int32_t button, bool down, bool doubleClick);  // 0 left, 1 right
void CloseRequest();
// A SIGINT or SIGTERM arrived since the last call (see plat::CloseOnEndSignals).
bool TakeEndSignal();
void OnEndSignal(int);  // the handler each host installs
void Focus(bool gained);
void Moved(int32_t clientScreenX, int32_t clientScreenY);
void ScreenSaverRequest();
// Forget every key and button held (focus lost, layer reset).
void ReleaseAll();

}  // namespace plat::events
