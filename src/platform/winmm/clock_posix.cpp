/*
 * Fills the caller's tm through localtime_r, which uses no shared result buffer.
 */
#include "winmm/clock.h"

namespace plat::clock {

void LocalCalendar(std::time_t seconds, std::tm& out) { localtime_r(&seconds, &out); }

}  // namespace plat::clock
