#!/usr/bin/env bash
# The capture panel opened from the floating ball takes the keyboard, under a window manager as
# a user's desktop has one. The panel is the one window mode that must take the focus from
# whatever the user was in (the ball itself never does): Esc closes it, and so does a click on
# another window. In a prefix of its own on a private display (see with-xvfb.sh) managed by
# openbox (click to focus, new windows focused), against the local stand-in of the service:
#   1. the program starts signed in and shows the full window; a close request turns it into
#      the ball (72 x 72), which leaves the keyboard where it was;
#   2. a double click on the ball captures the screen and opens the capture panel (520 x 680):
#      Esc, typed with the pointer away from the panel, closes it (the ball again);
#   3. the panel opened again closes when the user clicks another program's window.
# Without a window manager the X server sends keys to the window under the pointer, which hides
# a panel that never got the keyboard; hence the manager, and the pointer away from the panel.
# The panel's grab is kept as <screenshot folder>/win_capture_focus.png. When the program says it
# switched to the ball but the window manager kept its window at the last mode's size (a race
# between Wine's size hints and openbox, not a fault of the program's), the run ends with 77,
# which the test counts as skipped, saying so.
#
#   capture-focus.sh <program folder> <stand-in program> <shared prefix> <own prefix> <screenshot folder>
set -u
folder=$1 standin=$2 shared=$3 prefix=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desk-run.sh"
source "$here/wine-env.sh"
wine_env "$shared" "$prefix"
work=$(mktemp -d /tmp/halvo-capture-focus.XXXXXX)
mkdir -p "$shots"
shot="$shots/win_capture_focus.png"
desk="" server="" manager="" other=""

finish() {
  [[ -n "$desk" ]] && kill "$desk" 2>/dev/null && wait "$desk" 2>/dev/null
  [[ -n "$other" ]] && kill "$other" 2>/dev/null && wait "$other" 2>/dev/null
  [[ -n "$manager" ]] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [[ -n "$server" ]] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null
  "$wineserver" -k 2>/dev/null
  timeout 10 "$wineserver" -w 2>/dev/null
  # The next run copies the prefix afresh anyway; the copy is large.
  rm -rf "$work" "$prefix"
}
trap finish EXIT
fail() {
  echo "capture-focus: FAILED [${SECONDS}s]: $*"
  echo "--- start-up traces"
  traces
  program_log
  echo "--- window manager"
  tail -n 20 "$work/openbox.log" 2>/dev/null
  exit 1
}
say() { echo "capture-focus: [${SECONDS}s] $*"; }

# find_mode_window <width> <height> <tries> <what>: until a window of the program has that size,
# at most <tries> looks; sets $window and its box.
find_mode_window() {
  local i w
  for ((i = 0; i < $3; i++)); do
    kill -0 "$desk" 2>/dev/null || program_ended "$4"
    for w in $(timeout 20 xdotool search --onlyvisible --pid "$desk" 2>/dev/null); do
      window=$w
      window_box
      ((WIDTH == $1 && HEIGHT == $2)) && return 0
    done
    sleep 0.1
  done
  return 1
}
# The program's windows, for the log.
list_windows() {
  local w
  for w in $(timeout 20 xdotool search --pid "$desk" 2>/dev/null); do
    window=$w
    window_box
    echo "capture-focus: window $w ${WIDTH}x$HEIGHT at $X,$Y, mapped: $(viewable "$w"), size hints:" \
      "$(timeout 20 xprop -id "$w" WM_NORMAL_HINTS 2>/dev/null | grep -o 'm[a-z]* size: [0-9]* by [0-9]*' | tr '\n' ' ')" >&2
  done
}
viewable() { timeout 20 xwininfo -id "$1" 2>/dev/null | grep -o 'IsViewable\|IsUnMapped\|IsUnviewable'; }
# mode_window <width> <height> <what>: the same, failing the run when there is none.
mode_window() {
  find_mode_window "$1" "$2" 200 "$3" && return 0
  list_windows
  fail "$3: no ${1}x$2 window of the program"
}
# back_to_ball <panel>: waits until the panel has given way to the ball: the panel's own window
# at the ball's size, or the panel's window no longer shown and a window of the ball's size shown
# (Wine may give the ball a new X window of its own). $window is then the ball's.
back_to_ball() {
  local i
  for ((i = 0; i < 200; i++)); do
    window=$1
    window_box
    ((WIDTH == 72 && HEIGHT == 72)) && return 0
    [[ "$(viewable "$1")" != IsViewable ]] && find_mode_window 72 72 1 "the ball" && return 0
    sleep 0.1
  done
  list_windows
  return 1
}
# The X window that has the keyboard focus now.
focused() { timeout 20 xdotool getwindowfocus 2>/dev/null; }
# How many times the program has said it switched to the ball.
balls_logged() { grep -c "host event modeChanged ball" "$work/wine.log" 2>/dev/null; }
# The program switched to the ball, but its X window kept the last mode's size (and the place the
# window manager gave it): Wine fixes a frameless window at its size through size hints, and
# openbox at times holds the next mode's resize to the old ones (docs/windows-build.md). With no
# ball on the screen nothing more can be tried: the run says so and is counted as skipped.
window_manager_kept_the_size() {
  list_windows
  echo "capture-focus: SKIPPED [${SECONDS}s]: the program switched to the ball ($1), but the window manager kept its window at the last mode's size"
  exit 77
}

[[ -x "$standin" ]] || fail "no stand-in program at $standin (build the Linux tree first)"
[[ -f "$folder/halvo_desk.exe" && -f "$folder/data/app.dll" ]] || fail "no program folder at $folder"
[[ -n "${DISPLAY:-}" ]] || fail "no display (run under with-xvfb.sh)"
command -v openbox >/dev/null || fail "no openbox (scripts/deps.sh installs it)"
"$here/../setup/fresh-prefix.sh" "$shared" "$prefix" || fail "no fresh prefix"
profile=$(compgen -G "$prefix/drive_c/users/*/AppData/Roaming" | grep -v /Public/ | head -n1)
[[ -n "$profile" ]] || fail "the prefix has no user profile"

# ---- The window manager, the stand-in, the preferences of a signed-in user ----

start_openbox "$work" || fail "openbox does not manage the display"

start_standin "$standin"

# Something on the screen to capture: the root painted with a picture of text.
convert -size 1920x1080 gradient:'#F4E9D0-#3C78C8' -fill '#1E2A38' -pointsize 72 \
  -annotate +240+420 'River notes at noon' -annotate +240+560 'Herons at the bend' "$work/root.png"
timeout 20 display -window root "$work/root.png" 2>/dev/null

mkdir -p "$profile/HalvoSpace/halvo_desk"
cat >"$profile/HalvoSpace/halvo_desk/preferences.json" <<EOF
{"privacy_policy_agreed": true, "moru_id": "$moru_id", "desktop_appearance_chosen": true,
 "desktop_jianxia_onboarding_done": true, "desktop_guide_done": true,
 "desktop_auto_check_update": false}
EOF

# Another program's window, where the user clicks to leave the panel: at the left, away from
# the program's windows and Wine's tray window.
xmessage -geometry 360x120+40+600 -name halvo-elsewhere "another program" >/dev/null 2>&1 &
other=$!

# ---- The full window, then the ball ----

program_log_to "$work/wine.log"
HALVO_API_BASE=$address "$wine" "$folder/halvo_desk.exe" >>"$work/wine.log" 2>&1 &
desk=$!
wait_window
wait_trace "agreed=true loggedIn=true" 60 || fail "the program did not start signed in"
full=$window
for ((i = 0; i < 300; i++)); do
  [[ "$(focused)" == "$full" ]] && break
  sleep 0.1
done
[[ "$(focused)" == "$full" ]] || fail "the full window did not get the keyboard (it is on $(focused))"
sleep 1
say "signed in, the full window has the keyboard; asking it to close"
timeout 20 xdotool key --clearmodifiers alt+F4
# Typed keys were seen lost on a loaded machine (the window stayed as it was, in full mode): a
# user whose Alt+F4 did nothing presses it again, and so does the run, once, saying so.
if ! find_mode_window 72 72 100 "the ball after the close request"; then
  (($(balls_logged) > 0)) && window_manager_kept_the_size "after Alt+F4"
  say "no ball after Alt+F4; pressing it once more"
  list_windows
  timeout 20 xdotool key --clearmodifiers alt+F4
fi
mode_window 72 72 "the ball after the close request"
ball_at="$X,$Y"
say "the ball at $X,$Y"

# ---- The capture panel from the ball: Esc ----

# open_panel: a double click on the ball, then the panel, drawn and armed.
captures=0
open_panel() {
  # Where the ball is now: under Wine with a window manager it has come back from the panel at
  # the panel's place (the window manager answered the move ahead of the ball late), which is
  # not what this test is about; it still opens the panel from there.
  find_mode_window 72 72 100 "the ball" || window_manager_kept_the_size "before the panel"
  [[ "$X,$Y" != "$ball_at" ]] && say "the ball is at $X,$Y now, not at $ball_at"
  ball_x=$((X + 36)) ball_y=$((Y + 36))
  timeout 20 xdotool mousemove "$ball_x" "$ball_y" click --repeat 2 --delay 120 1
  mode_window 520 680 "the capture panel"
  captures=$((captures + 1))
  for ((i = 0; i < 300 && $(requests_to /diary_v2/screenshot/draft) < captures; i++)); do sleep 0.1; done
  (($(requests_to /diary_v2/screenshot/draft) >= captures)) || fail "the capture was not sent"
  # The panel closes on a lost activation only once it has been open a moment (the host's
  # arming); the grab and the wait for the keyboard take longer than that.
  timeout 30 import -window "$window" "$shot" 2>/dev/null
  for ((i = 0; i < 100; i++)); do
    [[ "$(focused)" == "$window" ]] && break
    sleep 0.1
  done
  sleep 0.5
}

open_panel
panel=$window
say "the capture panel at $X,$Y; the keyboard is on $(focused) ($shot)"
# The pointer away from the panel (and from the ball): keys go where the focus is.
timeout 20 xdotool mousemove 1800 1000
balls=$(balls_logged)
timeout 20 xdotool key Escape
if ! back_to_ball "$panel"; then
  (($(balls_logged) > balls)) && window_manager_kept_the_size "after Esc"
  fail "Esc did not close the capture panel opened from the ball (the keyboard is on $(focused), the panel is $panel)"
fi
say "Esc closed the capture panel"

# ---- The capture panel again: a click on another window ----

open_panel
panel=$window
eval "$(timeout 20 xdotool search --onlyvisible --class xmessage 2>/dev/null | head -n1 |
  xargs -r -I{} timeout 20 xdotool getwindowgeometry --shell {} | sed 's/^/OTHER_/')"
[[ -n "${OTHER_X:-}" ]] || fail "the other program's window is not on the display"
balls=$(balls_logged)
timeout 20 xdotool mousemove "$((OTHER_X + 30))" "$((OTHER_Y + 30))" click 1
if ! back_to_ball "$panel"; then
  (($(balls_logged) > balls)) && window_manager_kept_the_size "after the click on another window"
  fail "a click on another window did not close the capture panel (the keyboard is on $(focused))"
fi
say "a click on another window closed the capture panel"
echo "capture-focus: OK"
