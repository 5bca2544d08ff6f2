#!/usr/bin/env bash
# Smoke test of a laid-out halvo_desk.exe folder under Wine (wine-run.sh picks the display):
#   1. the first start loads the module in data/ and its first screen is drawn with real glyphs;
#   2. a second start exits 0 at once and wakes the first (its module gets onSecondInstance);
#   3. the module's "quit" over the channel then ends the first with exit code 0.
# Given the real program folder too, it then starts that one with the real app module:
#   4. a window of the program appears and its first screen is drawn: text ink in the middle
#      of the window on a plain background (the screenshot is kept); a second start exits 0.
# Every start is asked for its log on its standard error (desk-run.sh), kept in one
# file: the stand-in module's message and the real module's mode log must be in it, and a
# failure prints its end.
#
#   desk-smoke.sh <program folder> <screenshot.png> <wine-run.sh> [<real folder> <real.png>]
set -u
folder=$1 shot=$2 wine_run=$3 real_folder=${4:-} real_shot=${5:-}
source "$(dirname "$0")/window-check.sh"
source "$(dirname "$0")/desk-run.sh"
log=$(mktemp /tmp/halvo-desk-smoke.XXXXXX)
program_log_to "$(mktemp /tmp/halvo-desk-smoke-program.XXXXXX)"
export HALVO_SMOKE_LOG=$log HALVO_SMOKE_SHOT=$shot
rm -f "$shot"

fail() {
  echo "desk-smoke: FAILED: $*"
  echo "--- module log"
  cat "$log"
  program_log
  [[ -n "${first:-}" ]] && kill "$first" 2>/dev/null
  rm -f "$log" "$program_log_file"
  exit 1
}

# Polls for a line in the module's log for up to $2 seconds.
wait_for() {
  local pattern=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    grep -q "$pattern" "$log" && return 0
    sleep 0.1
  done
  return 1
}

"$wine_run" "$folder/halvo_desk.exe" >>"$program_log_file" 2>&1 &
first=$!
wait_for '^drawn ' 90 || fail "the first start drew no first screen within 90 s"
grep -q '^drawn ok' "$log" || fail "the first screen is not drawn with real glyphs"
echo "desk-smoke: first screen drawn ($shot)"
grep -q '^smoke module started' "$program_log_file" ||
  fail "the module's message is not in the program's log"
echo "desk-smoke: the module's message is in the program's log"

timeout 60 "$wine_run" "$folder/halvo_desk.exe" 2>>"$program_log_file"
second=$?
((second == 0)) || fail "the second start exited with $second"
echo "desk-smoke: second start exited 0"

wait_for '^event onSecondInstance' 30 || fail "the first instance was not woken"
echo "desk-smoke: first instance woken"

for ((i = 0; i < 300; i++)); do
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "quit over the channel did not end the first instance"
wait "$first"
code=$?
((code == 0)) || fail "the first instance exited with $code after quit"
echo "desk-smoke: quit over the channel ended the first instance with 0"
cat "$log"
first=""

if [[ -n "$real_folder" ]]; then
  rm -f "$real_shot"
  # A first start: whatever an earlier run left in the prefix's profile folders goes first.
  rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/{Roaming,Local}/HalvoSpace
  # The window is found and grabbed on the display the prefix draws on (see wine-run.sh).
  if [[ -z "${DISPLAY:-}" && -f "$WINEPREFIX.display" ]]; then
    read -r display _ <"$WINEPREFIX.display" && export DISPLAY=$display
  fi
  [[ -n "${DISPLAY:-}" ]] || fail "no display to look at the real program's window"
  "$wine_run" "$real_folder/halvo_desk.exe" >>"$program_log_file" 2>&1 &
  first=$!
  window=""
  for ((i = 0; i < 900; i++)); do
    kill -0 "$first" 2>/dev/null || fail "the real program ended before it showed a window"
    # Wine sets the window's process id to its own process, which is the one started here.
    window=$(xdotool search --onlyvisible --pid "$first" 2>/dev/null | head -n 1)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "the real program showed no window within 90 s"
  check_first_screen "$window" "$real_shot" || fail "the real module: $first_screen_error"
  echo "desk-smoke: real module's first screen drawn ($real_shot)"
  # The app's mode log: its first mode, which the host reports back.
  for ((i = 0; i < 100; i++)); do
    grep -q '^halvo.desktop.mode: host event modeChanged' "$program_log_file" && break
    sleep 0.1
  done
  grep -q '^halvo.desktop.mode: host event modeChanged' "$program_log_file" ||
    fail "the real program's mode log is not in its log"
  echo "desk-smoke: the real program's mode log is in its log"
  timeout 60 "$wine_run" "$real_folder/halvo_desk.exe" 2>>"$program_log_file"
  second=$?
  ((second == 0)) || fail "the real program's second start exited with $second"
  echo "desk-smoke: real program's second start exited 0"
  # The real module has no quit of its own yet: end the first instance here.
  kill "$first" 2>/dev/null
  wait "$first" 2>/dev/null
  first=""
fi

rm -f "$log" "$program_log_file"
echo "desk-smoke: OK"
