# Every include between src/ folders points down: the platform layer knows
# nothing of the framework, each framework folder includes only folders on a
# lower level (and the public headers), the game only include/om. A folder
# not on the list fails too, so that a new one is placed on purpose.
# The checker is first run on a small tree with known faults, so that a
# checker that lets everything through cannot pass.
source "$(dirname "$0")/lib/common.sh"

check() {
  python3 - "$1" <<'EOF'
import pathlib, re, sys

root = pathlib.Path(sys.argv[1])
# Lower numbers sit lower; a folder may include folders with a smaller number.
levels = {"shell": 1, "input": 2, "display": 2, "sound": 2, "midi": 2,
          "pixels": 3, "sprites": 4, "effects": 5, "text": 5}
include = re.compile(r'^\s*#\s*include\s*"([^"/]+)/', re.M)
platform = root / "platform"
platform_own = {p.name for p in platform.iterdir() if p.is_dir()} | {"win", "plat"}
faults = []
for folder in sorted(p for p in root.iterdir() if p.is_dir()):
    name = folder.name
    if name not in levels and name not in ("platform", "game"):
        faults.append(f"src/{name}/ has no level in tests/e2e/include_layers.sh")
        continue
    for f in sorted(folder.rglob("*")):
        if f.suffix not in (".h", ".cpp", ".in") or not f.is_file():
            continue
        for target in include.findall(f.read_text(errors="replace")):
            where = f.relative_to(root.parent)
            if name == "platform":
                ok = target in platform_own
            elif name == "game":
                ok = target in ("om", "game")
            elif target == name or target in ("om", "win", "plat"):
                ok = True
            elif target in levels:
                ok = levels[target] < levels[name]
            else:
                ok = False  # the platform's own folders are behind its headers
            if not ok:
                faults.append(f"{where}: includes {target}/ (src/{name}/ may not)")
for line in faults:
    print(line)
sys.exit(1 if faults else 0)
EOF
}

fixture="$WORK/fixture"
mkdir -p "$fixture/src/platform/ddraw" "$fixture/src/platform/include/win" "$fixture/src/pixels" \
  "$fixture/src/sprites" "$fixture/src/effects" "$fixture/src/game" "$fixture/src/extra"
echo '#include "win/ddraw.h"' >"$fixture/src/platform/ddraw/ok.cpp"
echo '#include "om/sprites.h"' >"$fixture/src/platform/ddraw/up.cpp"
printf '#include "om/sprites.h"\n#include "pixels/clip_rect.h"\n' >"$fixture/src/sprites/ok.cpp"
echo '#include "pixels/effect_frame.h"' >"$fixture/src/effects/ok.cpp"
echo '#include "effects/x.h"' >"$fixture/src/sprites/reverse.cpp"
echo '  #  include "sprites/x.h"' >"$fixture/src/pixels/spaced.h"
echo '#include "ddraw/surface.h"' >"$fixture/src/effects/private.cpp"
echo '#include "sprites/x.h"' >"$fixture/src/game/inside.cpp"
got=$(check "$fixture/src") && fail "the checker passed a tree with reverse includes"
for want in "src/platform/ddraw/up.cpp: includes om/" "src/sprites/reverse.cpp: includes effects/" \
    "src/pixels/spaced.h: includes sprites/" "src/effects/private.cpp: includes ddraw/" \
    "src/game/inside.cpp: includes sprites/" "src/extra/ has no level"; do
  grep -qF "$want" <<<"$got" || fail "the checker missed: $want (it said: $got)"
done
[ "$(wc -l <<<"$got")" -eq 6 ] || fail "the checker faulted allowed includes: $got"

check "$SOURCE_DIR/src" || fail "an include between src/ folders points the wrong way (above)"
echo "ok"
