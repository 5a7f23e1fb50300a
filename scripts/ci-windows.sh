#!/usr/bin/env bash
# The Windows programs tested under Wine (Debian's wine64, Xvfb for windows):
# installs what is missing, builds them (scripts/windows.sh), runs the unit
# tests that need no window as a Windows program, then the Wine end-to-end tests
# (tests/wine/*.sh) on the unpacked zips, which compare the programs with the
# Linux build's (default build-ci, which scripts/test.sh makes; built here when
# it is missing). The exit status is 0 only when every step passed.
#   scripts/ci-windows.sh [LINUX_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:-build-ci}
start=$(date +%s)
# What the build and the tests need, installed only when missing.
scripts/install-deps.sh test
# Debian keeps Wine's loader and server off PATH.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
if [ ! -x "$linux/src/game/pilefall" ]; then
  echo "ci-windows: no Linux build in $linux to compare with: building one"
  { cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build "$linux" -j "${OM_JOBS:-8}"; } \
    >"$linux.log" 2>&1 || { tail -30 "$linux.log"; exit 1; }
fi

mkdir -p build-windows
scripts/windows.sh >build-windows/build.log 2>&1 || { tail -30 build-windows/build.log; exit 1; }
grep -E '^(build-windows/dist/|windows:)' build-windows/build.log
built=$(date +%s)

# A prefix of the build's own; mono and gecko are not wanted (no installer prompts).
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=dummy OMP_NUM_THREADS=1
# For a sanitized Linux build to compare with (scripts/test.sh makes build-ci so).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
# Installed fonts as the font tests expect them, in the system's font folder.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf "$fonts/"

# Unit tests of one host's forms, and of what Windows does differently by design, stay on Linux:
excluded=(
  # The POSIX path mapping: drive dropped, slashes, names matched without case, the XDG data folder.
  Paths.WindowsPathsFindFilesWhateverTheirCase Paths.NonAsciiNamesTravelAsCp932
  ModuleFileName.IsTheRunningProgramAsAWindowsPathAndIsCutToTheBuffer
  SystemQueries.SettingsOfAProgramInAReadOnlyFolderGoToTheUserDataFolder
  # Text mode: a Windows runtime writes CRLF line ends (tests/wine/missing_picture.sh checks them).
  DebugLog.AppendsOneLinePerCallToDebugTxtInTheCurrentDirectory
)
if ! grep -q '^OM_HAVE_FLUIDSYNTH:INTERNAL=ON' build-windows/CMakeCache.txt; then
  # No synthesizer in this build: the songs' playback tests cannot pass (opening reports the missing synthesizer).
  excluded+=(Mci.CommandsAndArgumentsAreCheckedWithMciCodes Mci.AQuotedPathIsOneArgumentWhateverItHolds
             Mci.NoticeComesAtTheEndOfTheLastEvent Mci.CutShortNoticesAreNotSuccessful
             Mci.FluidSynthIsHeardAndStopSilencesAtOnce Mci.PauseKeepsThePositionAndResumeGoesOn
             Mci.EveryCorpusFilePlaysToItsEndOrIsRefused MidiCorpus.EveryFileLoadsAsExpectedOrIsRefused
             MidiMusic.AStaleEndNoticeWhileThePieceIsPlayingIsIgnored MidiMusic.LoopingPieceStartsAgainAndStaysFinished
             MidiMusic.PieceWithoutLoopClosesAtItsEnd MidiMusic.SecondPieceClosesTheFirstAndStopMidiCloses
             MidiMusic.StopMidiLoopLetsThePiecePlayOnceMore SoundFaults.AFileThatIsNoMidiIsRefusedAndMusicGoesOn)
fi
filter="-$(IFS=:; echo "${excluded[*]}")"
log=build-windows/om_tests-wine.log
(cd build-windows/tests && SDL_VIDEODRIVER=dummy "$wine" ./om_tests.exe --gtest_filter="$filter") >"$log" 2>&1 ||
  { grep -aE '^\[  FAILED|Failure' "$log" | head -40; echo "ci-windows: unit tests failed under Wine (see $log)"; exit 1; }
passed=$(grep -aE '^\[  PASSED  \]' "$log" | grep -oE '[0-9]+' | head -1)
echo "unit tests under Wine: ${passed:-0} passed, ${#excluded[@]} left to Linux"
units=$(date +%s)

failures=0
for test in tests/wine/*.sh; do
  [ "$(basename "$test")" = lib.sh ] && continue
  t0=$(date +%s)
  if out=$(bash "$test" "$linux" build-windows . 2>&1); then
    echo "ok $(basename "$test" .sh) ($(($(date +%s) - t0)) s): $(echo "$out" | tail -3 | tr '\n' ' ')"
  else
    echo "FAIL $(basename "$test" .sh): $out"
    failures=$((failures + 1))
  fi
done
"$wineserver" -k 2>/dev/null || true
end=$(date +%s)
echo "ci-windows: build $((built - start)) s, unit tests $((units - built)) s, end-to-end $((end - units)) s, $((end - start)) s in all"
[ "$failures" = 0 ] || { echo "ci-windows: $failures Wine tests failed"; exit 1; }
