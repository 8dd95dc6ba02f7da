#!/usr/bin/env bash
# Builds the Debian package from the build tree, lists it, unpacks it into a
# scratch root and plays a level with the unpacked binary.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The game package only: the debug package is the same install, bigger.
cpack --config "$build/CPackConfig.cmake" -G DEB -D CPACK_COMPONENTS_ALL=game -B "$tmp/pkg" >/dev/null
deb=$(ls "$tmp"/pkg/nitrolane_*.deb)
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/nitrolane ./usr/share/nitrolane/config.json ./usr/share/applications/com.example.nitrolane.desktop \
         ./usr/share/metainfo/com.example.nitrolane.metainfo.xml ./usr/share/man/man6/nitrolane.6 \
         ./usr/share/icons/hicolor/256x256/apps/nitrolane.png; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
# Worked out by dpkg-shlibdeps from what the binary links, and named by hand for
# the libraries it opens itself (libcurl, SDL2, OpenAL).
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2-2.0-0 libsqlite3-0 libcurl4 libopenal1; do
  [[ $depends == *"$lib "* ]] || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$tmp/root"
bin=$tmp/root/usr/bin/nitrolane
[ "$("$bin" --version)" = "$("$build/nitrolane" --version)" ] || fail "--version differs from the build's"
out=$(env -u NITROLANE_CONTENT NL_QUIET=1 "$bin" --headless --autoplay career --level 1 --seed 1 --data-dir "$tmp/data")
[[ $out == *'"result":"complete"'* ]] || fail "autoplay: $out"
echo "$(basename "$deb"): Depends: $depends"
