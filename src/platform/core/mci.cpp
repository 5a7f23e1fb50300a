// MCI command strings. Until the sequencer exists every device is unknown.
#include "win/mci.h"

namespace win {

MCIERROR mciSendStringA(const char*, char* reply, UINT replySize, HWND) {
  if (reply && replySize) reply[0] = '\0';
  return 263;  // MCIERR_INVALID_DEVICE_NAME
}

}  // namespace win

namespace plat::mci {
void Poll() {}
void Reset() {}
}  // namespace plat::mci
