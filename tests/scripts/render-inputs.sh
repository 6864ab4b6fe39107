#!/usr/bin/env bash
# A song is rendered again only when its inputs change: each render step's inputs, as ninja holds
# them, are the song's MIDI, the SoundFont and the render code's sources, and neither the render
# program's file (which relinks on any engine change) nor any engine source.
set -euo pipefail
build=$1 source=$2
fail() { echo "render inputs: $*" >&2; exit 1; }
cd "$build"
targets=$(ninja -t targets all) || fail "ninja -t targets failed"
outputs=$(sed -n 's#^\(assets/Music/[^:]*\.ogg\):.*#\1#p' <<<"$targets")
[ -n "$outputs" ] || fail "no render step found"
for out in $outputs generated/MusicData.json; do
  query=$(ninja -t query "$out") || fail "ninja -t query $out failed"
  # Explicit and implicit inputs; order-only ones ("||", which only order the build) are left out.
  inputs=$(sed -n '/^  input:/,/^  outputs:/p' <<<"$query" | sed -n 's/^    \([^|].*\)$/\1/p')
  if ! grep -qx "$source/tools/render/render.cpp" <<<"$inputs"; then fail "$out does not depend on the render code"; fi
  if [[ $out == *.ogg ]] && ! grep -q '\.sf2$' <<<"$inputs"; then fail "$out does not depend on the SoundFont"; fi
  if grep -qx "tools/render" <<<"$inputs"; then fail "$out depends on the render program's file"; fi
  if grep -q "^$source/src/engine/" <<<"$inputs"; then
    fail "$out depends on an engine source: $(grep "^$source/src/engine/" <<<"$inputs" | head -1)"
  fi
done
name=$(basename "$(head -1 <<<"$outputs")" .ogg)
query=$(ninja -t query "assets/Music/$name.ogg")
if ! grep -q "$source/assets/songs/$name.mid" <<<"$query"; then
  fail "$name does not depend on its MIDI"
fi
echo "render inputs: ok ($(wc -w <<<"$outputs") songs)"
