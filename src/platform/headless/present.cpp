// The headless present: keeps the last picture for the tests to look at.
#include <cstring>

#include "ddraw/convert.h"
#include "ddraw/present.h"
#include "plat/display_test.h"

namespace plat::present {
namespace {
test::PresentedFrame Last;
}

void ShowHeadless(const Frame& f) {
  Last.width = f.width;
  Last.height = f.height;
  Last.bits = f.format.bits;
  Last.redMask = f.format.red;
  Last.greenMask = f.format.green;
  Last.blueMask = f.format.blue;
  Last.pixels.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
  // Row by row in the frame's own width: this runs every headless frame.
  for (int32_t y = 0; y < f.height; ++y) {
    const uint8_t* row = f.pixels + static_cast<ptrdiff_t>(y) * f.pitch;
    uint32_t* out = Last.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(f.width);
    if (f.format.bits == 32) std::memcpy(out, row, static_cast<size_t>(f.width) * 4);
    else convert::Widen16(row, out, f.width);
  }
  if (f.changedRows) Last.changedRows.assign(f.changedRows, f.changedRows + f.height);
  else Last.changedRows.clear();
  ++Last.presents;
}

void ResetHeadless() { Last = test::PresentedFrame{}; }

}  // namespace plat::present

namespace plat::test {
PresentedFrame LastPresentedFrame() { return present::Last; }
}  // namespace plat::test
