#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, moves the installed tree elsewhere (a relocated
# install) and checks what a desktop needs of it: the programs, the data, the desktop entry, the
# icons and the metainfo, both validators, and the installed game playing level 1 from an unrelated
# working folder with a fresh HOME, writing nowhere but its XDG data folder.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$tmp/dest" cmake --install "$build" --prefix /usr/local >/dev/null
mv "$tmp/dest/usr/local" "$tmp/moved"
p="$tmp/moved"
id=io.github.beatsling.Beatsling

for f in bin/beatsling bin/beatsling-game; do [ -x "$p/$f" ] || fail "no program $f"; done
for f in share/beatsling/assets/Music/level1.ogg share/beatsling/assets/Sounds share/beatsling/assets/sprites/car0.svg \
         share/beatsling/assets/MusicData.json share/beatsling/songs/level1.mp3 \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$p/$f" ] || fail "nothing installed at $f"
done
for size in 48 64 128 256 512; do
  png="$p/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size} px icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$got" = "${size}x${size}" ] || fail "the ${size} px icon is $got"
done

desktop-file-validate "$p/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -q '<content_attribute id="money-advertising">' "$p/share/metainfo/$id.metainfo.xml" || fail "no advert rating"
grep -q '<screenshot type="default">' "$p/share/metainfo/$id.metainfo.xml" || fail "no screenshot"

# Only the game's own data, found from where the programs are: nothing of the build or the sources.
mkdir -p "$tmp/work" "$tmp/home"
find "$p" -printf '%P %s %T@\n' | sort >"$tmp/tree.before"
(cd "$tmp/work" && env -u BEATSLING_ASSETS -u BEATSLING_SETTINGS -u XDG_DATA_HOME -u XDG_CONFIG_HOME \
  -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$tmp/home" ALSOFT_DRIVERS=null \
  "$p/bin/beatsling" play --headless --autoplay --level 1 >"$tmp/out" 2>"$tmp/err") ||
  { cat "$tmp/err" >&2; fail "the installed game did not play level 1"; }
grep -q '"level":1' "$tmp/out" || fail "no summary of level 1: $(cat "$tmp/out")"
grep -q '"result":"won"' "$tmp/out" || fail "the autopilot did not win level 1: $(cat "$tmp/out")"
[ -z "$(ls -A "$tmp/work")" ] || fail "wrote into its working folder: $(ls -A "$tmp/work")"
find "$p" -printf '%P %s %T@\n' | sort | cmp -s - "$tmp/tree.before" || fail "changed its installed tree"
outside=$(cd "$tmp/home" && find . -type f ! -path './.local/share/beatsling/*' ! -path './.config/beatsling/*' \
  ! -path './.cache/beatsling/*' ! -path './.local/state/beatsling/*')
[ -z "$outside" ] || fail "wrote outside its XDG folders: $outside"
[ -s "$tmp/home/.local/share/beatsling/beatsling.log" ] || fail "no log in the XDG data folder"

# A tree without its data says so, naming where it looked, instead of reading another copy.
mv "$p/share/beatsling" "$tmp/data-away"
if (cd "$tmp/work" && env -u BEATSLING_ASSETS HOME="$tmp/home" ALSOFT_DRIVERS=null \
      "$p/bin/beatsling" play --headless --autoplay --level 1 >/dev/null 2>"$tmp/err"); then
  fail "played without its data"
fi
grep -q "$p/share/beatsling/assets" "$tmp/err" || fail "the error names not the installed place: $(cat "$tmp/err")"
echo "install test: ok"
