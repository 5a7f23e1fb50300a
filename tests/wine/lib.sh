# Shared by the Wine tests: the Linux build to compare with, the Windows build,
# and Wine with a prefix of the Windows build's own.
#   tests/wine/NAME.sh LINUX_BUILD WINDOWS_BUILD SOURCE_DIR
WIN_BUILD=$(cd "$2" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.sh" "$1" "$3"
WINE=${OM_WINE:-/usr/lib/wine/wine64}
export WINEPREFIX="${WINEPREFIX:-$WIN_BUILD/wine}" WINEDEBUG=-all
# The programs as their zips hold them (scripts/windows.sh packs dist/): what
# the tests pass with is what a user unpacks, fonts and data included.
WIN_PILEFALL="$WIN_BUILD/dist/Pilefall/Pilefall.exe"
WIN_TOUR="$WIN_BUILD/dist/tour/tour.exe"
WIN_SOUNDTOY="$WIN_BUILD/dist/soundtoy/soundtoy.exe"
WIN_OMPACK="$WIN_BUILD/dist/ompack/ompack.exe"

# A Windows program run like a Linux one: its exit status, its output on ours.
wine_run() { "$WINE" "$@"; }
# (In the background, start "$WINE" itself: then $! is the program, to wait for and to end.)

# wine_wrapper DIR NAME EXE: DIR/NAME runs EXE under Wine, for scripts that take a build folder.
wine_wrapper() {
  mkdir -p "$1"
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$WINE" "$3" >"$1/$2"
  chmod +x "$1/$2"
}

# Wine's server of the prefix. Windowed tests end it first, so the session
# they start belongs to their own X display, not to an earlier headless run's.
WINESERVER=${OM_WINESERVER:-/usr/lib/wine/wineserver}
fresh_wine_session() { "$WINESERVER" -k 2>/dev/null || true; "$WINESERVER" -w 2>/dev/null || true; }

# tests/wine/probe.c, built into $WORK/probe.exe: `probe foreground`, `probe move TITLE X Y`.
build_probe() {
  x86_64-w64-mingw32-gcc -O2 -o "$WORK/probe.exe" "$SOURCE_DIR/tests/wine/probe.c" || fail "cannot build the Windows probe"
}
probe() { wine_run "$WORK/probe.exe" "$@" | tr -d '\r'; }
