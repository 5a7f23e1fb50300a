// Pilefall: a practice falling-block game on the om framework.
#include "om/om.h"

void StartPlay() { FrameState.CurrentScene = 1; }

void OnActivate(int32_t) {}

void Scene1Frame() { omDraw::Present(); }
