#!/usr/bin/env bash
# Makes the .deb with cpack and lists it: the programs and data under /usr, and dependencies that
# dpkg-shlibdeps computed from the libraries the programs link against; its contents, unpacked,
# play level 1.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "deb test: $*" >&2; exit 1; }

(cd "$tmp" && cpack -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake" >"$tmp/log" 2>&1) ||
  { cat "$tmp/log" >&2; fail "cpack failed"; }
deb=$(ls "$tmp"/out/*.deb)
dpkg-deb -c "$deb" >"$tmp/files"
for f in ./usr/bin/beatsling ./usr/bin/beatsling-game ./usr/share/beatsling/assets/Music/level1.ogg \
         ./usr/share/applications/io.github.beatsling.Beatsling.desktop \
         ./usr/share/metainfo/io.github.beatsling.Beatsling.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/io.github.beatsling.Beatsling.png; do
  grep -q " $f\$" "$tmp/files" || fail "$f is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Libraries the game links against, as shlibdeps names their packages, and the fonts named by hand.
for pkg in libsdl2-2.0-0 libopenal1 libsqlite3-0 fonts-dejavu-core; do
  grep -q "\b$pkg\b" <<<"$depends" || fail "the dependencies lack $pkg: $depends"
done
# What the package holds plays: unpacked anywhere (as the tree it installs under /usr), level 1.
dpkg-deb -x "$deb" "$tmp/root"
mkdir -p "$tmp/home" "$tmp/work"
(cd "$tmp/work" && env -u BEATSLING_ASSETS -u BEATSLING_SETTINGS -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$tmp/home" \
  ALSOFT_DRIVERS=null "$tmp/root/usr/bin/beatsling" play --headless --autoplay --level 1 >"$tmp/play.out" 2>"$tmp/play.err") ||
  { cat "$tmp/play.err" >&2; fail "the packaged game did not play level 1"; }
grep -q '"result":"won"' "$tmp/play.out" || fail "the packaged game did not win level 1: $(cat "$tmp/play.out")"
echo "deb test: ok ($(basename "$deb"), $(wc -l <"$tmp/files") entries)"
