// The system's simple sound player (PlaySound-shaped): a WAV file or a named
// system sound, played through the layer's audio output.
#pragma once
#include "win/types.h"

namespace win {

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;

// `sound` is a system sound name ("SystemAsterisk", "SystemExclamation",
// "SystemHand", "SystemQuestion", "SystemDefault", ...) or a WAV file's path.
// With SND_SYNC it returns when the sound has ended. FALSE when nothing could
// be played (no output, or an unreadable file with SND_NODEFAULT).
BOOL PlaySoundA(const char* sound, HMODULE module, DWORD flags);

}  // namespace win
