# The scripts around the build: the CI steps all run and the failed ones are
# named, the package lists are split between playing and testing and an
# installed package is upgraded only when a new one needs it, and an up-to-date play.sh prints nothing of the build.
source "$(dirname "$0")/lib/common.sh"
unset DISPLAY WAYLAND_DISPLAY

# --- Steps: a failed step neither stops the later ones nor hides itself.
cat >"$WORK/steps.sh" <<FIXTURE
set -uo pipefail
source "$SOURCE_DIR/scripts/lib/steps.sh"
mark() { touch "$WORK/ran-\$1"; }
leaves() { mark "\$1"; exit 0; }      # a step's own exit ends only that step
fails() { mark "\$1"; return "\$2"; }
step first mark first
step second fails second 3
step third mark third
step fourth --needs second mark fourth
step fifth --needs first leaves fifth
step sixth mark sixth
steps_end
FIXTURE
set +e; bash "$WORK/steps.sh" >"$WORK/steps.out" 2>&1; status=$?; set -e
expect_status 1 "$status" "steps with one failure ($(cat "$WORK/steps.out"))"
for s in first second third fifth sixth; do [ -e "$WORK/ran-$s" ] || fail "step $s did not run: $(cat "$WORK/steps.out")"; done
[ -e "$WORK/ran-fourth" ] && fail "a step that needs a failed one ran"
grep -q "^failed: second fourth$" "$WORK/steps.out" || fail "the failed steps are not named: $(cat "$WORK/steps.out")"
grep -qE "^second +0m[0-9]{2}s +FAILED \(exit 3\)$" "$WORK/steps.out" || fail "no time and status for the failed step: $(cat "$WORK/steps.out")"
[ "$(grep -cE '^(first|second|third|fourth|fifth|sixth) +[0-9]+m[0-9]{2}s ' "$WORK/steps.out")" = 6 ] ||
  fail "not every step has its time: $(cat "$WORK/steps.out")"
# Only the steps asked for; all of them passing is a pass.
rm -f "$WORK"/ran-*
OM_STEPS="third first" bash "$WORK/steps.sh" >"$WORK/some.out" 2>&1 || fail "passing steps failed: $(cat "$WORK/some.out")"
[ "$(ls "$WORK" | grep -c '^ran-')" = 2 ] && [ -e "$WORK/ran-first" ] && [ -e "$WORK/ran-third" ] ||
  fail "OM_STEPS=\"third first\" ran: $(ls "$WORK" | grep '^ran-' | tr '\n' ' ')"
grep -q "all steps passed" "$WORK/some.out" || fail "no word that all passed: $(cat "$WORK/some.out")"
# The test command is made of such steps, the fuzz step among them.
for s in deps build ctest fuzz; do
  grep -qE "^step $s " "$SOURCE_DIR/scripts/test.sh" || fail "scripts/test.sh has no step $s"
done
grep -q "^steps_end" "$SOURCE_DIR/scripts/test.sh" || fail "scripts/test.sh does not end with the summary"

# --- Package lists: playing needs no test tools; testing needs all of playing's.
deps="$SOURCE_DIR/scripts/install-deps.sh"
bash "$deps" --list run >"$WORK/run.txt"
bash "$deps" --list test >"$WORK/test.txt"
for p in cmake g++ libsdl2-dev libfluidsynth-dev fonts-ipafont-gothic; do
  grep -qx "$p" "$WORK/run.txt" || fail "the run list lacks $p"
done
for p in xvfb xdotool clang g++-aarch64-linux-gnu qemu-user libgtest-dev imagemagick ccache; do
  grep -qx "$p" "$WORK/run.txt" && fail "the run list has the test package $p"
  grep -qx "$p" "$WORK/test.txt" || fail "the test list lacks $p"
done
[ -z "$(sort "$WORK/run.txt" | comm -23 - <(sort "$WORK/test.txt"))" ] || fail "the test list lacks run packages"
set +e; bash "$deps" everything >/dev/null 2>&1; status=$?; set -e
expect_status 2 "$status" "an unknown package set"

# Installing, with apt and dpkg stood in for: every run package is installed but
# cmake; installing the missing ones would upgrade the installed libfoo1 unless
# it is kept at its version, which apt can do here.
fake="$WORK/fake"
mkdir -p "$fake"
cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/bash
[ "${@: -1}" = cmake ] && exit 1
[ "${@: -1}" = xvfb ] && exit 1
echo "install ok installed"
FAKE
cat >"$fake/apt-get" <<FAKE
#!/bin/bash
echo "\$*" >>"$WORK/apt.log"
if [ "\$1" = -s ]; then
  echo "Inst \${@: -1} (1.0 Debian:12/stable [amd64])"
  case " \$* " in
    *" libfoo1=1.0 "*) ;;
    *" xvfb "*) echo "Inst libfoo1 [1.0] (1.1 Debian-Security:12/stable-security [amd64])"; echo "Inst libfoo-dev (1.1 Debian:12/stable [amd64])" ;;
  esac
fi
exit 0
FAKE
printf '#!/bin/bash\nexec "$@"\n' >"$fake/sudo"
chmod +x "$fake"/*
PATH="$fake:$PATH" bash "$deps" run >"$WORK/install-run.out" 2>&1 || fail "installing the run set failed: $(cat "$WORK/install-run.out")"
grep -qx "install -y --no-install-recommends --no-upgrade cmake" "$WORK/apt.log" ||
  fail "the run set did not install just cmake: $(cat "$WORK/apt.log")"
: >"$WORK/apt.log"
PATH="$fake:$PATH" bash "$deps" test >"$WORK/install-test.out" 2>&1 || fail "installing the test set failed: $(cat "$WORK/install-test.out")"
grep -qx "install -y --no-install-recommends --no-upgrade cmake xvfb libfoo1=1.0" "$WORK/apt.log" ||
  fail "the installed libfoo1 was not kept at its version: $(cat "$WORK/apt.log")"
grep -qE "(^| )(upgrade|dist-upgrade|full-upgrade)( |$)" "$WORK/apt.log" && fail "apt was asked to upgrade: $(cat "$WORK/apt.log")"
# When apt cannot keep it (the archive holds only the newer version, as on a
# fresh machine whose image is older than the archive), the missing packages are
# installed all the same, with a note naming what apt upgrades for them.
sed -i 's/\*" libfoo1=1.0 "\*) ;;/*" libfoo1=1.0 "*) echo "Inst libfoo1 [1.0] (1.1 x)" ;;/' "$fake/apt-get"
: >"$WORK/apt.log"
set +e; PATH="$fake:$PATH" bash "$deps" test >"$WORK/upgrading.out" 2>&1; status=$?; set -e
expect_status 0 "$status" "an install that needs a newer libfoo1 ($(cat "$WORK/upgrading.out"))"
grep -q "need newer versions of installed packages: libfoo1" "$WORK/upgrading.out" || fail "no note of the upgrade: $(cat "$WORK/upgrading.out")"
grep -qx "install -y --no-install-recommends --no-upgrade cmake xvfb" "$WORK/apt.log" ||
  fail "not just the missing packages were installed: $(cat "$WORK/apt.log")"

# --- play.sh: quiet when up to date, one line when it builds, the log on failure.
tree="$WORK/tree"
mkdir -p "$tree/scripts"
cp "$SOURCE_DIR/scripts/play.sh" "$tree/scripts/"
printf '#!/bin/bash\nexit 0\n' >"$tree/scripts/install-deps.sh"
chmod +x "$tree/scripts/"*.sh
mkdir -p "$tree/build"
cat >"$tree/build/build.ninja" <<'NINJA'
rule game
  command = mkdir -p src/game && printf '#!/bin/sh\necho "the game, given $$*"\n' >$out && chmod +x $out && echo compiled
build src/game/pilefall: game
build pilefall: phony src/game/pilefall
NINJA
bash "$tree/scripts/play.sh" --frames 3 >"$WORK/first.out" 2>&1 || fail "play.sh failed: $(cat "$WORK/first.out")"
[ "$(cat "$WORK/first.out")" = "$(printf 'play: building pilefall in build\nthe game, given --frames 3')" ] ||
  fail "a play.sh that builds printed: $(cat "$WORK/first.out")"
bash "$tree/scripts/play.sh" --frames 4 >"$WORK/again.out" 2>&1 || fail "play.sh failed: $(cat "$WORK/again.out")"
[ "$(cat "$WORK/again.out")" = "the game, given --frames 4" ] || fail "an up-to-date play.sh printed: $(cat "$WORK/again.out")"
cat >"$tree/build/build.ninja" <<'NINJA'
rule broken
  command = echo "board.cpp:3: error: expected ';'" && exit 1
build src/game/pilefall: broken
build pilefall: phony src/game/pilefall
NINJA
rm -f "$tree/build/src/game/pilefall"
set +e; bash "$tree/scripts/play.sh" >"$WORK/broken.out" 2>&1; status=$?; set -e
expect_status 1 "$status" "play.sh with a failing build"
grep -q "board.cpp:3: error: expected ';'" "$WORK/broken.out" || fail "the failing build's output is not shown: $(cat "$WORK/broken.out")"
grep -q "the game" "$WORK/broken.out" && fail "the game ran after a failed build"
echo "ok"
