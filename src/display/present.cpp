#include "om/display.h"

ScreenStateRecord ScreenState;
TransitionStateRecord TransitionState;
OverlayStateRecord OverlayState;

namespace omDraw {

void Present() {}

}  // namespace omDraw
