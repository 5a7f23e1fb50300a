// The display servers a window can go to on Linux: those the environment names.
#include <cstdlib>

#include "user/video_driver.h"

namespace plat {

std::string HostVideoDrivers() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string drivers;
  if (x && *x) drivers = "x11";
  if (wayland && *wayland) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

}  // namespace plat
