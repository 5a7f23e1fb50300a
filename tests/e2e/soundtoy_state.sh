# soundtoy's window follows its state: a scripted run (headless, after the
# demonstration has played) turns the drone and the MIDI piece off, plays the
# blip and the melody and moves the melody's pan, volume and frequency; the
# captures show the copies that sound, the bars and the mix meter moving.
source "$(dirname "$0")/lib/common.sh"
TOY="$BUILD_DIR/examples/soundtoy/soundtoy"
CONVERT=/usr/bin/convert

# The panel's geometry (soundtoy.cpp): bars start at x 130 and are 300 wide.
BAR=130
COPY_X=130 COPY_STEP=48 COPY_Y=40 ROW_STEP=26
PAN_Y=184 VOLUME_Y=204 FREQUENCY_Y=224 METER_Y=296

pixel() { "$CONVERT" "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR==2 {gsub(/[()]/, "", $2); print $2}'; }
near() {  # "r,g,b" "r,g,b": every channel within 12
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, ","); split(b, y, ",");
    for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > 12) exit 1 } }'
}
BAR_COLOUR=248,160,32 TRACK=40,48,72 LIT=64,248,64
is() {  # capture x y colour-name what
  local got; got=$(pixel "$WORK/$1.bmp" "$2" "$3")
  near "$got" "${!4}" || fail "$5: pixel ($2,$3) of frame $1 is $got, not $4 (${!4})"
}
lit() { near "$(pixel "$WORK/$1.bmp" $2 $3)" "$LIT"; }  # capture x y
copy() { echo $((COPY_X + COPY_STEP * $2 + 8)) $((COPY_Y + ROW_STEP * $1 + 8)); }  # row (0 tone .. 4 drone), copy

cat > "$WORK/script" <<'S'
420 key down L
421 key up L
422 key down T
423 key up T
440 key down 2
441 key up 2
470 key down M
471 key up M
480 key down RIGHT
481 key up RIGHT
484 key down RIGHT
485 key up RIGHT
490 key down DOWN
491 key up DOWN
494 key down PRIOR
495 key up PRIOR
S
caps=""
for f in 438 443 478 500; do caps="$caps --capture $f:$WORK/$f.bmp"; done
"$TOY" --headless --frames 500 --script "$WORK/script" $caps >"$WORK/log" 2>&1 || fail "soundtoy: $(tail -5 "$WORK/log")"
grep -q "sound on" "$WORK/log" || fail "no sound device in the headless run"

# 438: all quiet (the demonstration is over, drone and MIDI off): nothing lit, the meter empty.
for row in 0 1 2 3 4; do is 438 $(copy $row 0) TRACK "copy 0 of row $row while all is quiet"; done
is 438 $((BAR + 2)) $((METER_Y + 6)) TRACK "the left meter while all is quiet"
is 438 $((BAR + 2)) $((METER_Y + 24)) TRACK "the right meter while all is quiet"
# The melody as the demonstration left it: centred, full volume, its own 22050 Hz.
is 438 $((BAR + 150 + 3)) $((PAN_Y + 6)) TRACK "the pan bar while centred"
is 438 $((BAR + 297)) $((VOLUME_Y + 6)) BAR_COLOUR "the volume bar at 0 dB"
is 438 $((BAR + 148)) $((FREQUENCY_Y + 6)) BAR_COLOUR "the frequency bar at 22050 Hz"
is 438 $((BAR + 152)) $((FREQUENCY_Y + 6)) TRACK "the frequency bar past 22050 Hz"

# 443: the blip (the third of its three copies after the demonstration's plays)
# sounds, at full volume on both sides although the echo sweep left that copy
# at -24 dB and far to one side: the meter reaches -25 dB on both.
blip=""
for c in 0 1 2; do lit 443 $(copy 1 $c) && blip=$c; done
[ -n "$blip" ] || fail "no copy of the blip is lit after pressing 2"
is 443 $((BAR + 175)) $((METER_Y + 6)) BAR_COLOUR "the left meter while the blip sounds (at least -25 dB)"
is 443 $((BAR + 175)) $((METER_Y + 24)) BAR_COLOUR "the right meter while the blip sounds (at least -25 dB)"

# 478: the melody sounds on one copy; the meter shows it.
melody=""
for c in 0 1; do lit 478 $(copy 3 $c) && melody=$c; done
[ -n "$melody" ] || fail "no copy of the melody is lit after pressing M"
is 478 $((BAR + 2)) $((METER_Y + 6)) BAR_COLOUR "the meter while the melody sounds"

# 500: two presses of Right (+10 dB each), one of Down (-3 dB), one of PageUp (+2000 Hz).
is 500 $((BAR + 150 + 28)) $((PAN_Y + 6)) BAR_COLOUR "the pan bar at +20 dB (30 pixels right of the middle)"
is 500 $((BAR + 150 + 32)) $((PAN_Y + 6)) TRACK "the pan bar past +20 dB"
is 500 $((BAR + 150 - 4)) $((PAN_Y + 6)) TRACK "the pan bar left of the middle"
is 500 $((BAR + 283)) $((VOLUME_Y + 6)) BAR_COLOUR "the volume bar at -3 dB (285 of 300)"
is 500 $((BAR + 287)) $((VOLUME_Y + 6)) TRACK "the volume bar past -3 dB"
is 500 $((BAR + 161)) $((FREQUENCY_Y + 6)) BAR_COLOUR "the frequency bar at 24050 Hz (163 of 300)"
is 500 $((BAR + 165)) $((FREQUENCY_Y + 6)) TRACK "the frequency bar past 24050 Hz"
echo ok
