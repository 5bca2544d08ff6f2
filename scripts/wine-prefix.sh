#!/usr/bin/env bash
# Makes (once) the Wine prefix that the Windows tests share.
set -eu
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ -f "$prefix/system.reg" ]]; then
  exit 0
fi
mkdir -p "$prefix"
if [[ -x /usr/lib/wine/wine64 ]]; then
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
else
  wineboot -i >/dev/null 2>&1 || true
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$wineserver" -w || true
test -f "$prefix/system.reg"
