#!/usr/bin/env bash
# The player's build (target `game`, what scripts/play builds) makes the two programs, the rendered
# songs and the sounds, and of the build's other programs only the two tools that make those:
# no tests, benchmarks or other tools.
set -euo pipefail
cd "$1"
fail() { echo "player build: $*" >&2; exit 1; }
targets=$(ninja -t targets all) || fail "ninja -t targets failed"
# Everything game stands on: its direct inputs (which `-t inputs` may leave out) and theirs.
direct=$(ninja -t query game) || fail "ninja -t query game failed"
deep=$(ninja -t inputs game) || fail "ninja -t inputs game failed"
inputs=$( (sed -n '/^  input:/,/^  outputs:/p' <<<"$direct" | sed -n 's/^    \(.*\)$/\1/p'; echo "$deep") | sort -u)
programs=$(sed -n 's/^\([^:]*\): CXX_EXECUTABLE_LINKER__.*/\1/p' <<<"$targets" | grep -v '\.cmake$' | sort -u)
built=$(grep -Fxf <(printf '%s\n' $programs) <<<"$inputs" | sort -u || true)
allowed=$'beatsling\nbeatsling-game\nsfx\ntools/render'
extra=$(comm -23 <(printf '%s\n' $built) <(sort <<<"$allowed"))
[ -z "$extra" ] || fail "builds more than the game needs: $(tr '\n' ' ' <<<"$extra")"
for need in beatsling beatsling-game assets/Music/level1.ogg generated/MusicData.json; do
  grep -qx "$need" <<<"$inputs" || fail "does not build $need"
done
echo "player build: ok ($(wc -l <<<"$programs") programs in the build, $(wc -l <<<"$built") of them for the game)"
