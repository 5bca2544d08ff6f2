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
cp -a "$shared" "$own"
for d in "$own"/drive_c/users/*/*; do
  if [[ -L "$d" ]]; then
    rm -f "$d"
    mkdir -p "$d"
  fi
done
test -f "$own/system.reg"
