#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the game into a temporary prefix, moves the prefix elsewhere, and starts
# the installed binaries from another working folder: they must find their art, fonts and sounds in the
# prefix alone. Needs a display (the test environment's Xvfb) for the windowed start.
set -euo pipefail
build=$1
scratch=$(mktemp -d -t quorzy-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/first" >/dev/null
mv "$scratch/first" "$scratch/prefix"
prefix=$scratch/prefix

for file in bin/quorzy bin/quorzy-backend bin/quorzy-sessiond share/applications/quorzy.desktop \
    share/icons/hicolor/scalable/apps/quorzy.svg share/quorzy/fonts/DejaVuSans.ttf \
    share/quorzy/sounds/clips.json share/quorzy/sprites/characters/character0.svg; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for size in 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quorzy.png
  [ -f "$icon" ] || fail "no ${size}px icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$icon")
  [ $(( (w0 << 24) | (w1 << 16) | (w2 << 8) | w3 )) = "$size" ] && [ $(( (h0 << 24) | (h1 << 16) | (h2 << 8) | h3 )) = "$size" ] ||
    fail "the ${size}px icon has another size"
done
grep -qx 'Exec=quorzy' "$prefix/share/applications/quorzy.desktop" || fail "the launcher does not start quorzy"

cd "$scratch"
unset QUORZY_ASSETS
"$prefix/bin/quorzy" --version >/dev/null || fail "--version"
"$prefix/bin/quorzy" --headless --seconds 1 --data-dir "$scratch/headless" >/dev/null 2>&1 || fail "headless start"
"$prefix/bin/quorzy-backend" --help >/dev/null || fail "quorzy-backend --help"
"$prefix/bin/quorzy-sessiond" --help >/dev/null || fail "quorzy-sessiond --help"

missing='could not be (loaded|opened)|is missing'
out=$("$prefix/bin/quorzy" --frames 5 --data-dir "$scratch/window" --screenshot "$scratch/shot.png" 2>&1) ||
  fail "windowed start: $out"
! grep -Eq "$missing" <<<"$out" || fail "the installed game misses its assets: $out"

# The same binary without its share folder misses them, so the art above came from the prefix.
rm -rf "$prefix/share/quorzy"
out=$("$prefix/bin/quorzy" --frames 5 --data-dir "$scratch/bare" --screenshot "$scratch/bare.png" 2>&1) || true
grep -Eq "$missing" <<<"$out" || fail "assets were found outside the prefix: $out"
echo "installed game runs from $prefix"
