#!/usr/bin/env bash
# Makes (once) the Wine prefix that the Windows tests share, and starts the one Xvfb display
# that every Wine program in that prefix draws on.
#
#   wine-prefix.sh <prefix>          make the prefix (once), start the display (once)
#   wine-prefix.sh --stop <prefix>   end the prefix's Wine processes and its display
#
# One display per prefix matters: Wine's desktop process belongs to the prefix's wineserver
# and stays on the display it first saw, so tests with private displays that come and go
# would leave later windows on a dead display.
set -eu
stop=0
if [[ "$1" == --stop ]]; then
  stop=1
  shift
fi
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine64 || command -v wine)
display_file="$prefix.display"

stop_display() {
  if [[ -f "$display_file" ]]; then
    read -r _ pid <"$display_file" || true
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
    rm -f "$display_file"
  fi
}

if ((stop)); then
  "$wineserver" -k 2>/dev/null || true
  stop_display
  exit 0
fi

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

if [[ ! -f "$prefix/system.reg" ]]; then
  mkdir -p "$prefix"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w || true
  test -f "$prefix/system.reg"
fi
link_fonts

# The display: reuse a live one, else start a new one detached from this script.
if [[ -f "$display_file" ]]; then
  read -r display pid <"$display_file" || true
  if [[ -n "${pid:-}" ]] && kill -0 "$pid" 2>/dev/null; then
    exit 0
  fi
  rm -f "$display_file"
fi
# A wineserver left from before would keep its desktop on an old display.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
fifo=$(mktemp -u /tmp/halvo-winexvfb.XXXXXX)
mkfifo "$fifo"
setsid Xvfb -displayfd 3 -screen 0 "${HALVO_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp -noreset \
  3>"$fifo" </dev/null >/dev/null 2>&1 &
pid=$!
display=""
read -r -t 20 display <"$fifo" || true
rm -f "$fifo"
if [[ -z "$display" ]]; then
  kill "$pid" 2>/dev/null || true
  echo "wine-prefix: Xvfb did not start" >&2
  exit 1
fi
echo ":$display $pid" >"$display_file"

# The prefix's wineserver and its system processes (services, plug and play, ...) start here,
# detached from every test's output, and live until --stop. Started by a test instead, they
# would inherit that test's output, and ctest, which reads a test's output to its end, would
# wait for them: until the last program of the prefix ended, minutes later behind the windowed
# tests.
setsid "$wineserver" -p </dev/null >/dev/null 2>&1 || true
DISPLAY=":$display" setsid "$wine" wineboot </dev/null >/dev/null 2>&1 || true
