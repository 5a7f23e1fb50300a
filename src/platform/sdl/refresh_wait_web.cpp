// The browser's frame wait: the page's next animation frame, which is also the
// page's turn to run (the program's loop is unwound there, see layer/host_web.cpp).
#include "ddraw/present.h"
#include "layer/host.h"

namespace plat::present {

void WaitSdlVerticalBlank() { host::WaitAnimationFrame(); }

}  // namespace plat::present
