/*
 * Fills the caller's tm through localtime_s, which takes the output first.
 */
#include "winmm/clock.h"

namespace plat::clock {

void LocalCalendar(std::time_t seconds, std::tm& out) { localtime_s(&out, &seconds); }

}  // namespace plat::clock
