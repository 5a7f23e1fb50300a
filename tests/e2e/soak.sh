# Soak: the game and soundtoy run headless under scripted input (keys, the mouse,
# sounds, the streamed drone and the looping MIDI piece) for OM_SOAK_FRAMES frames
# (default 3000). Resident memory must stay flat after the warm-up, the number of
# open files must not change, and every frame must reach the window.
#   bash tests/e2e/soak.sh BUILD_DIR SOURCE_DIR     (OM_SOAK_FRAMES=100000 for the long run)
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
frames=${OM_SOAK_FRAMES:-3000}
export OM_FRAME_STATS=1
# The sanitizers' quarantine holds freed memory back by design; keep it small so growth shows.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=1:thread_local_quarantine_size_kb=64"

game_script() {
  local f
  for ((f = 10; f < frames; f += 10)); do
    case $(( (f / 10) % 6 )) in
      0) echo "$f key down LEFT"; echo "$((f + 2)) key up LEFT" ;;
      1) echo "$f key down RIGHT"; echo "$((f + 2)) key up RIGHT" ;;
      2) echo "$f key down DOWN"; echo "$((f + 8)) key up DOWN" ;;
      3) echo "$f mouse down left"; echo "$((f + 1)) mouse up left" ;;
      4) echo "$f mouse dblclick right" ;;
      5) echo "$f key down SPACE"; echo "$((f + 1)) key up SPACE" ;;
    esac
    echo "$((f + 5)) mouse move $(( (f * 7) % 640 )) $(( (f * 3) % 480 ))"
  done
}
toy_script() {
  local keys=(1 2 3 E S M LEFT RIGHT UP DOWN HOME L P P B T T 1 2 3) f i=0
  for ((f = 30; f < frames; f += 15)); do
    local k=${keys[$((i % ${#keys[@]}))]}
    echo "$f key down $k"
    echo "$((f + 3)) key up $k"
    echo "$((f + 7)) mouse move $(( (f * 5) % 640 )) $(( (f * 11) % 480 ))"
    i=$((i + 1))
  done
}

# Both may race the program's exit: a vanished process reads as 0.
rss_kb() { local v; v=$(awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true); echo "${v:-0}"; }
fds() { { ls "/proc/$1/fd" 2>/dev/null || true; } | wc -l; }

# Runs one program; samples memory and open files while it runs; checks the outcome.
soak() {  # name, executable, script
  local name=$1 exe=$2 script=$3
  "$exe" --headless --frames "$frames" --script "$script" --audio-capture "$WORK/$name.wav" \
    >"$WORK/$name.out" 2>"$WORK/$name.err" &
  local pid=$! samples=() fdsamples=()
  while kill -0 $pid 2>/dev/null; do
    local r f
    r=$(rss_kb $pid)
    f=$(fds $pid)
    [ "$r" -gt 0 ] && { samples+=("$r"); fdsamples+=("$f"); }
    sleep 0.2
  done
  local status=0
  wait $pid || status=$?
  expect_status 0 $status "$name soak ($(tail -5 "$WORK/$name.err"))"
  grep -q "frames $frames presented $frames\$" "$WORK/$name.err" ||
    fail "$name: not every frame presented: $(grep '^frames' "$WORK/$name.err")"
  local n=${#samples[@]}
  [ "$n" -ge 4 ] || { echo "$name: run too short to sample ($n samples)"; return 0; }
  # After the first quarter (start-up, fonts, the synthesizer's first notes) memory stays put.
  # The end is taken just before shutdown starts giving memory and files back.
  local last=$((n * 19 / 20)) peak=0 s
  local start=${samples[$((n / 4))]} end=${samples[$last]}
  for s in "${samples[@]:$((n / 4)):$((last - n / 4 + 1))}"; do [ "$s" -gt "$peak" ] && peak=$s; done
  local fstart=${fdsamples[$((n / 4))]} fend=${fdsamples[$last]}
  echo "$name: $frames frames, resident memory ${start} kB after warm-up, ${end} kB at the end, peak ${peak} kB;" \
    "open files $fstart -> $fend; $n samples"
  [ $((end - start)) -lt 16384 ] || fail "$name: resident memory grew from $start kB to $end kB"
  [ "$fend" -le "$fstart" ] || fail "$name: open files grew from $fstart to $fend"
}

game_script | sort -s -n -k1,1 >"$WORK/game.txt"
toy_script | sort -s -n -k1,1 >"$WORK/toy.txt"
soak pilefall "$PILEFALL" "$WORK/game.txt"
soak soundtoy "$BUILD_DIR/examples/soundtoy/soundtoy" "$WORK/toy.txt"
echo "ok"
