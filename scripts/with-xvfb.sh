#!/usr/bin/env bash
# Runs a command on a private Xvfb display. Xvfb picks a free display itself (-displayfd),
# so parallel test runs never race for a display number.
set -u
screen=${HALVO_XVFB_SCREEN:-1920x1080x24}
fifo=$(mktemp -u /tmp/halvo-xvfb.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <"$fifo" || true
rm -f "$fifo"
if [[ -z "$display" ]]; then
  echo "with-xvfb: Xvfb did not start" >&2
  kill "$xvfb_pid" 2>/dev/null
  exit 1
fi
cleanup() { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
trap cleanup EXIT
export DISPLAY=":$display"
"$@"
