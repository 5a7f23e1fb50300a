// MCI command strings (the sequencer device).
#pragma once
#include "win/types.h"

namespace win {

using MCIERROR = DWORD;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

MCIERROR mciSendStringA(const char* command, char* reply, UINT replySize, HWND notifyWindow);

}  // namespace win
