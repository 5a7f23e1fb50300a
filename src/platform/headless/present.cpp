// The headless present: keeps the last picture for the tests to look at.
#include "core/present.h"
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
  const PixelTarget t{const_cast<uint8_t*>(f.pixels), f.width, f.height, f.pitch, f.format};
  for (int32_t y = 0; y < f.height; ++y)
    for (int32_t x = 0; x < f.width; ++x) Last.pixels[static_cast<size_t>(y) * f.width + x] = t.Read(x, y);
  ++Last.presents;
}

void ResetHeadless() { Last = test::PresentedFrame{}; }

}  // namespace plat::present

namespace plat::test {
PresentedFrame LastPresentedFrame() { return present::Last; }
}  // namespace plat::test
