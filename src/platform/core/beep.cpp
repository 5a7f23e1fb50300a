// MessageBeep. Without a sound device the terminal bell is the beep.
#include <unistd.h>

#include <cstdio>

#include "win/user.h"

namespace plat::beep {
namespace {
int32_t Count = 0;
}
int32_t Beeps() { return Count; }
void Reset() { Count = 0; }
}  // namespace plat::beep

namespace win {

BOOL MessageBeep(UINT) {
  ++plat::beep::Count;
  if (isatty(STDERR_FILENO)) std::fputc('\a', stderr);
  return TRUE;
}

}  // namespace win
