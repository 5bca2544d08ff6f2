#!/usr/bin/env bash
# Makes (once) the Wine prefix that the Windows tests share.
set -eu
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Debian's Wine leaves the prefix's Fonts folder empty: link Wine's own fonts and one CJK font
# so Windows programs draw Latin and Chinese text instead of boxes.
link_fonts() {
  local fonts="$prefix/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  if [[ -d /usr/share/wine/fonts ]]; then
    ln -sf /usr/share/wine/fonts/* "$fonts/" 2>/dev/null || true
  fi
  if [[ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ]]; then
    ln -sf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/"
  fi
}
if [[ -f "$prefix/system.reg" ]]; then
  link_fonts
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
link_fonts
