#!/usr/bin/env bash
# A song is rendered again only when its inputs change: each render step's inputs, as ninja holds
# them, are the song's MIDI, the SoundFont and the render code's sources, and neither the render
# program's file (which relinks on any engine change) nor any engine source.
set -euo pipefail
build=$1 source=$2
fail() { echo "render inputs: $*" >&2; exit 1; }
cd "$build"
outputs=$(ninja -t targets all | sed -n 's#^\(assets/Music/[^:]*\.ogg\):.*#\1#p')
[ -n "$outputs" ] || fail "no render step found"
for out in $outputs generated/MusicData.json; do
  # Explicit and implicit inputs; order-only ones ("||", which only order the build) are left out.
  inputs=$(ninja -t query "$out" | sed -n '/^  input:/,/^  outputs:/p' | sed -n 's/^    \([^|].*\)$/\1/p')
  grep -qx "$source/tools/render/render.cpp" <<<"$inputs" || fail "$out does not depend on the render code"
  if [[ $out == *.ogg ]]; then grep -q '\.sf2$' <<<"$inputs" || fail "$out does not depend on the SoundFont"; fi
  grep -qx "tools/render" <<<"$inputs" && fail "$out depends on the render program's file"
  grep -q "^$source/src/engine/" <<<"$inputs" && fail "$out depends on an engine source: $(grep "^$source/src/engine/" <<<"$inputs" | head -1)"
done
name=$(basename "$(head -1 <<<"$outputs")" .ogg)
# Read whole before matching: grep -q stops reading at its match, and under pipefail the query
# cut off by the closed pipe would fail the check.
query=$(ninja -t query "assets/Music/$name.ogg")
grep -q "$source/assets/songs/$name.mid" <<<"$query" || fail "$name does not depend on its MIDI"
echo "render inputs: ok ($(wc -w <<<"$outputs") songs)"
