#!/usr/bin/env bash
# Gives the installer's Wine tests a fresh prefix of their own, copied from the shared one.
# The user folders become plain folders, so shortcuts never land in the real home folder.
set -eu
shared=$1
own=$2
if [[ -d "$own" ]]; then
  WINEPREFIX="$own" "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k 2>/dev/null || true
  rm -rf "$own"
fi
# Other tests may be running in the shared prefix, and its wineserver replaces registry files
# while we copy: a file that vanished mid-copy fails the copy, so try again.
for attempt in 1 2 3 4 5; do
  rm -rf "$own"
  if cp -a "$shared" "$own" 2>/dev/null; then
    break
  fi
  sleep 1
done
for d in "$own"/drive_c/users/*/*; do
  if [[ -L "$d" ]]; then
    rm -f "$d"
    mkdir -p "$d"
  fi
done
# Nothing of the program that an earlier test left in the shared prefix's profile.
rm -rf "$own"/drive_c/users/*/AppData/{Roaming,Local}/HalvoSpace
test -f "$own/system.reg"
# No face is mapped onto "Microsoft YaHei UI" here: the window finds a face with Chinese
# glyphs itself, as on a Windows machine without that font.
