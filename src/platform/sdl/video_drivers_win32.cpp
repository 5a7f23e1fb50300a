// Windows always has its desktop: the window goes there, whatever DISPLAY says
// (Wine passes the Unix environment on, and SDL for Windows has no X driver).
#include "user/video_driver.h"

namespace plat {

std::string HostVideoDrivers() { return "windows"; }

}  // namespace plat
