#!/usr/bin/env bash
# Installs the build into a scratch prefix, moves the prefix (so nothing can
# lean on the build or source paths), and plays a level with the installed
# binary. Checks the menu entry, the metainfo, the icons, the split debug info
# and that the manual page names every option and config key.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
mv "$tmp/prefix" "$tmp/moved"
p=$tmp/moved
for f in bin/nitrolane share/nitrolane/config.json share/nitrolane/scenes/build_list.json \
         share/applications/com.example.nitrolane.desktop share/metainfo/com.example.nitrolane.metainfo.xml \
         share/icons/hicolor/scalable/apps/nitrolane.svg share/icons/hicolor/256x256/apps/nitrolane.png \
         share/man/man6/nitrolane.6; do
  [ -f "$p/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$p/share/applications/com.example.nitrolane.desktop"
appstreamcli validate --no-net "$p/share/metainfo/com.example.nitrolane.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$p/share/metainfo/com.example.nitrolane.metainfo.xml"
# A 256 x 256 PNG (the IHDR's width and height) and an SVG of that size.
[ "$(od -An -tx1 -j16 -N8 "$p/share/icons/hicolor/256x256/apps/nitrolane.png" | tr -d ' \n')" = 0000010000000100 ] ||
  fail "the PNG icon is not 256 x 256"
grep -q '<svg [^>]*width="256"' "$p/share/icons/hicolor/scalable/apps/nitrolane.svg" || fail "the SVG icon"

# Release builds: stripped, and the debug file found by the build id.
if readelf -S "$build/nitrolane" | grep -q '\.debug_info'; then
  readelf -S "$p/bin/nitrolane" | grep -q '\.debug_info' && fail "the installed binary is not stripped"
  id=$(readelf -n "$p/bin/nitrolane" | sed -n 's/.*Build ID: //p')
  debug=$p/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ -f "$debug" ] || fail "no debug file $debug"
  readelf -S "$debug" | grep -q '\.debug_info' || fail "the debug file has no debug info"
fi

# The installed game finds its own content and plays.
env -u NITROLANE_CONTENT "$p/bin/nitrolane" --version | grep -q '^nitrolane [0-9.]* (commit ' || fail "--version"
out=$(env -u NITROLANE_CONTENT NL_QUIET=1 "$p/bin/nitrolane" --headless --autoplay career --level 1 --seed 1 \
  --data-dir "$tmp/data")
[[ $out == *'"result":"complete"'* ]] || fail "autoplay: $out"
grep -q "content from $p/share/nitrolane\$" "$tmp/data/nitrolane.log" || fail "content not from the prefix"

# The manual page names every option of --help and every key of config.json.
man=$(sed 's/\\-/-/g' "$p/share/man/man6/nitrolane.6")
for opt in $("$p/bin/nitrolane" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -Eq -- "^\.[A-Z]*B[A-Z]* .*$opt([^a-z-]|\$)" <<<"$man" || fail "the manual page does not list $opt"
done
for key in $(python3 -c 'import json,sys; print(*json.load(open(sys.argv[1])))' "$p/share/nitrolane/config.json"); do
  grep -Eq -- "(^|[^a-z_])$key([^a-z_]|\$)" <<<"$man" || fail "the manual page does not list the config key $key"
done
echo "installed, moved and played from $p"
