// Tests run on the headless layer with their own runtime directory, so they
// never meet a real instance of the program or each other's locks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plat/test.h"
#include "support/test_game.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  static testgame::TempDir runtime;
  setenv("OM_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("OM_WINDOWS_DIR", runtime.File("windows").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("OMP_NUM_THREADS", "1", 0);
  return RUN_ALL_TESTS();
}
