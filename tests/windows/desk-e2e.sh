#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine on the prefix's display, against the local
# stand-in of the service on 127.0.0.1: first start → consent page → agree → sign-in gate →
# the stand-in's demo account typed in → the signed-in shell. Then, started again as a user who
# saw the first-run steps, everywhere a user goes: every module of the full window (the quick
# switcher), the note window (Ctrl+Alt+Q), the ball, its quick panel (right click) and capture
# panel (double click, on a screen with something on it), the tray menu, and the way back from
# the ball (a long press) to a full window whose module switch still changes what it shows. Last,
# texts copied in another program wait in the program's batch when the session ends (Wine's
# wineboot --end-session, WM_QUERYENDSESSION and WM_ENDSESSION): they reach the stand-in before
# the program ends.
# Real input (xdotool, XTest); what the window's root shows is read from the start-up trace in
# the program's crash log; each step is kept as a screenshot and checked: drawn, no box where a
# character should be, the program alive and no crash dialog on the display.
#
#   desk-e2e.sh <program folder> <stand-in program> <screenshot folder> <wine-run.sh> <clipboard_put.exe>
#
# Wine gives the program the prefix's own profile folders whatever the environment says, so the
# program's folders there (preferences, crash log) are removed before the run, for a first start,
# and after it, so the prefix's other tests meet a first start too.
set -u
folder=$1 standin=$2 shots=$3 wine_run=$4 clipboard_put=$5
source "$(dirname "$0")/window-check.sh"
source "$(dirname "$0")/desk-run.sh"
if [[ -z "${WINEPREFIX:-}" || ! -d "$WINEPREFIX/drive_c" ]]; then
  echo "desk-e2e: FAILED: WINEPREFIX names no prefix"
  exit 1
fi

work=$(mktemp -d /tmp/halvo-desk-e2e.XXXXXX)
mkdir -p "$shots"
desk="" server=""
forget_program() { rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/{Roaming,Local}/HalvoSpace; }

root_painted=0
cleanup() {
  [[ -n "$desk" ]] && kill "$desk" 2>/dev/null && wait "$desk" 2>/dev/null
  # The prefix's display is shared: its root goes back to black.
  ((root_painted)) && convert -size 8x8 xc:black "$work/black.png" && timeout 20 display -window root "$work/black.png" 2>/dev/null
  [[ -n "$server" ]] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null
  forget_program
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "desk-e2e: FAILED [${SECONDS}s]: $*"
  echo "--- start-up traces"
  traces
  echo "--- stand-in requests"
  cut -c1-200 "$work/requests.jsonl" 2>/dev/null | grep -v '"event"' | tail -20
  program_log
  exit 1
}

[[ -x "$standin" ]] || fail "no stand-in program at $standin (build the Linux tree first)"
[[ -f "$folder/halvo_desk.exe" && -f "$folder/data/app.dll" ]] || fail "no program folder at $folder"

# ---- The stand-in ----

start_standin "$standin"
program_log_to "$work/program.log"

# ---- Reading the program (traces, wait_trace, requests_to, window_box: desk-run.sh) ----

# Grabs are bounded like every X tool call.
grab() { timeout 30 import -window "$window" "$1" 2>/dev/null; }
# The window takes a while to draw a new page or size, longer beside busy test runs: the checks
# look at a grab taken again every half second until it shows what they are after, for up to
# 30 s, and then judge the last one.
tries=60
# Many colours, not one flat fill.
drawn() { (($(convert "$1" -format '%k' info: 2>/dev/null || echo 0) >= 24)); }
# "x y" of the centre of the widest band of rows that are mostly the theme colour: the page's
# filled main button.
main_button() {
  local shot=$1 width height band top rows x
  width=$(identify -format '%w' "$shot") height=$(identify -format '%h' "$shot")
  band=$(convert "$shot" -fuzz 4% -fill black +opaque '#D9A441' -fill white -opaque '#D9A441' \
    -colorspace Gray -scale "1x${height}!" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' -v width="$width" '
      BEGIN { top = -1; best = 0 }
      /^[0-9]/ {
        y = $2; v = $3 + 0
        if (v * width / 255 >= 120) { if (top < 0) top = y; last = y }
        else if (top >= 0) { if (last - top + 1 > best) { best = last - top + 1; bestTop = top } top = -1 }
      }
      END {
        if (top >= 0 && last - top + 1 > best) { best = last - top + 1; bestTop = top }
        if (best >= 12) print bestTop, best
      }')
  [[ -n "$band" ]] || return 1
  read -r top rows <<<"$band"
  # The band's centre of gold along x.
  x=$(convert "$shot" -crop "${width}x${rows}+0+${top}" +repage -fuzz 4% -fill black +opaque '#D9A441' \
    -fill white -opaque '#D9A441' -colorspace Gray -scale "${width}x1!" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' '/^[0-9]/ { s += $1 * $3; n += $3 } END { if (n > 0) printf "%d", s / n }')
  [[ -n "$x" ]] || return 1
  echo "$x $((top + rows / 2))"
}
# "y" of the centres of the two fields above the button at (x, y), nearest first: runs of rows in
# the fields' fill (242, 239, 231) along the column 60 px right of the button's centre.
fields_above() {
  local shot=$1 x=$2 y=$3
  convert "$shot" -crop "1x${y}+$((x + 60))+0" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' '
      function near(a, b) { return a - b <= 6 && b - a <= 6 }
      /^[0-9]/ { inside[$2] = near($3, 242) && near($4, 239) && near($5, 231); if ($2 > maxY) maxY = $2 }
      END {
        bottom = -1; found = 0
        for (yy = maxY; yy >= 0 && found < 2; --yy) {
          if (inside[yy] && bottom < 0) bottom = yy
          if (!inside[yy] && bottom >= 0) {
            if (bottom - yy >= 20) { printf "%d ", int((bottom + yy) / 2); ++found }
            bottom = -1
          }
        }
      }'
}
click_at() {
  timeout 20 xdotool mousemove "$((X + $1))" "$((Y + $2))"
  sleep 0.1
  timeout 20 xdotool click 1
  sleep 0.2
}
say() { echo "desk-e2e: [${SECONDS}s] $*"; }

if [[ -z "${DISPLAY:-}" && -f "$WINEPREFIX.display" ]]; then
  read -r display _ <"$WINEPREFIX.display" && export DISPLAY=$display
fi
[[ -n "${DISPLAY:-}" ]] || fail "no display to look at the program's window"

# ---- First start: the consent page ----

forget_program
HALVO_API_BASE=$address "$wine_run" "$folder/halvo_desk.exe" >>"$program_log_file" 2>&1 &
desk=$!
wait_window
wait_trace "agreed=false loggedIn=false" 60 || fail "no consent page (no start-up trace)"

shot="$shots/win_e2e_1_consent.png"
agree=""
for ((i = 0; i < 60; i++)); do
  grab "$shot" && agree=$(main_button "$shot") && [[ -n "$agree" ]] && break
  sleep 0.5
done
[[ -n "$agree" ]] || fail "the consent page shows no agree button ($shot)"
drawn "$shot" || fail "the consent page is not drawn ($shot)"
say "consent page shown ($shot)"

# ---- Agree: the sign-in gate ----

window_box
click_at $agree
wait_trace "agreed=true loggedIn=false" 30 || fail "agreeing did not lead to the sign-in gate"
shot="$shots/win_e2e_2_gate.png"
fields=()
for ((i = 0; i < 60; i++)); do
  if grab "$shot" && button=$(main_button "$shot") && [[ -n "$button" ]]; then
    read -r -a fields <<<"$(fields_above "$shot" $button)"
    ((${#fields[@]} == 2)) && break
  fi
  sleep 0.5
done
((${#fields[@]} == 2)) || fail "the gate shows no account and password fields ($shot)"
say "sign-in gate shown ($shot)"

# ---- Sign in with the stand-in's account ----

read -r bx _ <<<"$button"
window_box
click_at "$bx" "${fields[1]}"
say "typing the account into the fields at y ${fields[1]} and ${fields[0]}"
timeout 60 xdotool type --delay 40 "$email"
click_at "$bx" "${fields[0]}"
timeout 60 xdotool type --delay 40 "$password"
timeout 20 xdotool key Return
wait_trace "agreed=true loggedIn=true" 60 || fail "signing in did not lead to the shell"
(($(requests_to /login) == 1)) || fail "expected one /login, the stand-in saw $(requests_to /login)"
shot="$shots/win_e2e_3_shell.png"
for ((i = 0; i < tries; i++)); do
  grab "$shot" && drawn "$shot" && break
  sleep 0.5
done
grab "$shot" && drawn "$shot" || fail "the shell is not drawn ($shot)"
say "signed in, the shell shows ($shot)"

# ---- Checks of every later step ----

# "x,y wxh" of each hollow upright rectangle of a glyph's size in the picture: what Qt draws for
# a character that no font of the program has (the box of glyph 0). A hollow part of a Chinese
# character (口 in 知) is narrower or square, so it does not count.
boxes() {
  local bw=$work/bilevel.png
  convert "$1" -colorspace Gray -negate -threshold 45% -type bilevel "$bw" 2>/dev/null || return 0
  convert "$bw" -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '/^ *[0-9]+:/ && $5 ~ /255/ {
      split($2, g, /[x+]/); w = g[1]; h = g[2]; x = g[3]; y = g[4]; area = $4
      if (w < 6 || w > 14 || h < 10 || h > 24 || h < 1.3 * w || h > 2 * w) next
      if (area < 1.6 * (w + h) || area > 2.3 * (w + h)) next
      print w, h, x, y
    }' | while read -r w h x y; do
      # Closed: each of the four sides inked along its length (a 0 or an n is round or open); the
      # area above leaves no ink for anything inside the outline.
      sides=$(convert "$bw" \( -clone 0 -crop "${w}x1+$x+$y" \) \( -clone 0 -crop "${w}x1+$x+$((y + h - 1))" \) \
        \( -clone 0 -crop "1x$h+$x+$y" \) \( -clone 0 -crop "1x$h+$((x + w - 1))+$y" \) \
        -delete 0 -format '%[fx:mean>=0.8]' info: 2>/dev/null | tr -d '\n')
      [[ "$sides" == 1111 ]] && echo "$x,$y ${w}x$h"
    done
}
# The program runs and no crash dialog (winedbg's) is on the display.
alive() {
  local w pid
  kill -0 "$desk" 2>/dev/null || program_ended "$1"
  for w in $(timeout 20 xdotool search --onlyvisible --name '' 2>/dev/null); do
    pid=$(timeout 20 xdotool getwindowpid "$w" 2>/dev/null) || continue
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qi winedbg &&
      fail "a crash dialog is on the display ($1)"
  done
  return 0
}
# Text drawn without smoothing (the system's menus): a share of dark pixels, neither none nor all.
inked() {
  convert "$1" -colorspace Gray -threshold 50% -format '%[fx:1-mean]' info: 2>/dev/null |
    awk '{ exit !($1 > 0.01 && $1 < 0.6) }'
}
step=3
# keep <name> [window] [ready]: the window's grab as the next screenshot ($shot), drawn, without
# boxes; grabbed again until it is drawn and `ready <shot>` holds, when given.
keep() {
  local b i
  step=$((step + 1))
  shot=$(printf '%s/win_e2e_%02d_%s.png' "$shots" "$step" "$1")
  for ((i = 0; i < tries; i++)); do
    alive "$1"
    timeout 30 import -window "${2:-$window}" "$shot" 2>/dev/null || fail "no grab of the window ($1)"
    { drawn "$shot" || inked "$shot"; } && { [[ -z "${3:-}" ]] || "$3" "$shot" >/dev/null; } && break
    sleep 0.5
  done
  drawn "$shot" || inked "$shot" || fail "$1 is not drawn ($shot)"
  b=$(boxes "$shot")
  [[ -z "$b" ]] || fail "$1 shows boxes where characters should be: $(echo $b) ($shot)"
}
# wait_size <width> <height> <what>: until the program's window has that size.
wait_size() {
  local i
  for ((i = 0; i < 150; i++)); do
    alive "$3"
    window_box
    ((WIDTH == $1 && HEIGHT == $2)) && return 0
    sleep 0.1
  done
  fail "$3: the window is ${WIDTH}x$HEIGHT, not $1x$2"
}
# The pointer rests on the window: the display has no window manager, so keys go to the window
# under the pointer, and the program's hotkeys reach it through that window.
hover() { window_box; timeout 20 xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT * 3 / 4))"; }
# The full window's content area, right of the side navigation and above the dock.
content() { convert "$1" -crop 880x600+320+40 +repage "$2"; }
# The share (0..1) of the pixels of two pictures of one size that differ clearly.
changed() {
  local n
  n=$(compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 | cut -d' ' -f1)
  awk -v n="${n%.*}" -v w="$(identify -format '%w' "$1")" -v h="$(identify -format '%h' "$1")" \
    'BEGIN { printf "%.3f", n / (w * h) }'
}
# open_module <id>: the quick switcher (Ctrl+K), the module's id, Return.
open_module() {
  hover
  timeout 20 xdotool key ctrl+k
  sleep 0.4
  timeout 20 xdotool type --delay 30 "$1"
  sleep 0.2
  timeout 20 xdotool key Return
}
# switched <shot>: the content area differs clearly from the one before the switch.
switched() {
  content "$1" "$work/after.png" &&
    awk -v s="$(changed "$work/before.png" "$work/after.png")" 'BEGIN { exit !(s > 0.05) }'
}
switch_module() {
  local before=$work/before.png after=$work/after.png share
  grab "$work/whole.png" && content "$work/whole.png" "$before"
  open_module "$1"
  keep "module_$1" "" switched
  content "$shot" "$after"
  share=$(changed "$before" "$after")
  awk -v s="$share" 'BEGIN { exit !(s > 0.05) }' ||
    fail "switching to the module $1 changed $share of the content area ($shot)"
}

# ---- Started again as a user who saw the first-run steps ----

kill "$desk" 2>/dev/null
wait "$desk" 2>/dev/null
desk=""
prefs=$(compgen -G "$WINEPREFIX/drive_c/users/*/AppData/Roaming/HalvoSpace/halvo_desk/preferences.json" | head -n1)
[[ -n "$prefs" ]] || fail "the program kept no preferences"
python3 - "$prefs" <<'PY' || fail "could not mark the first-run steps as seen"
import json, sys
path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    prefs = json.load(f)
# The clipboard watch and silent settling are the signed-in account's own choices, kept under
# its number: a value under the bare key written after the first start belongs to nobody.
user = str(prefs.get("moru_id", ""))
if not user:
    sys.exit("no signed-in account in the preferences")
prefs.update({"desktop_appearance_chosen": True, "desktop_jianxia_onboarding_done": True,
              "desktop_guide_done": True, "desktop_auto_check_update": False,
              "desktop_clipboard_watch@" + user: True, "desktop_silent_settle@" + user: True})
with open(path, "w", encoding="utf-8") as f:
    json.dump(prefs, f)
PY
HALVO_API_BASE=$address "$wine_run" "$folder/halvo_desk.exe" >>"$program_log_file" 2>&1 &
desk=$!
wait_window
wait_trace "agreed=true loggedIn=true mode=ShellMode.full" 60 || fail "the program did not start signed in"
window_box
full_w=$WIDTH full_h=$HEIGHT
# The view fills the window: the size the app module measured is the window's.
for ((i = 0; i < 50; i++)); do
  view=$(tr -d '\r' <"$(compgen -G "$WINEPREFIX/drive_c/users/*/AppData/Local/HalvoSpace/desktop_crash.log" | head -n1)" |
    grep -a '^physicalSize=' | tail -n1)
  [[ -n "$view" ]] && break
  sleep 0.1
done
[[ "$view" == "physicalSize=Size($WIDTH, $HEIGHT) "* ]] ||
  fail "the view does not fill the ${WIDTH}x$HEIGHT window: $view"
keep full_home

# ---- Every module ----

for id in tipcase diary todo ledger growth folders answer timer context story community knowledge \
  harbor drift me feedback more all home; do
  switch_module "$id"
done
say "every module drawn (the last: $shot)"

# ---- The note window: Ctrl+Alt+Q ----

hover
timeout 20 xdotool key ctrl+alt+q
wait_size 400 560 "the note window"
keep note "" main_button
save=$(main_button "$shot") || fail "the note window shows no whole \"存下\" button ($shot)"
say "note window, \"存下\" at $save ($shot)"

# ---- The ball, its quick panel and its capture panel ----

window_box
click_at 374 23
wait_size 72 72 "the ball after the note window"
keep ball
ball_x=$((X + 36)) ball_y=$((Y + 36))
timeout 20 xdotool mousemove "$ball_x" "$ball_y" click 3
wait_size 320 430 "the quick panel"
keep quick_panel
window_box
click_at 288 28
wait_size 72 72 "the ball after the quick panel"

# Something on the screen to capture: the root painted with a picture of text.
convert -size 1920x1080 gradient:'#F4E9D0-#3C78C8' -fill '#1E2A38' -pointsize 72 \
  -annotate +240+420 'River notes at noon' -annotate +240+560 'Herons at the bend' "$work/root.png"
root_painted=1
timeout 20 display -window root "$work/root.png" 2>/dev/null
sleep 0.5
timeout 20 xdotool mousemove "$ball_x" "$ball_y" click --repeat 2 --delay 120 1
wait_size 520 680 "the capture panel"
for ((i = 0; i < 150 && $(requests_to /diary_v2/screenshot/draft) < 1; i++)); do sleep 0.1; done
(($(requests_to /diary_v2/screenshot/draft) >= 1)) || fail "the capture was not sent"
keep capture_panel
hover
timeout 20 xdotool key Escape
wait_size 72 72 "the ball after the capture panel"

# ---- The tray menu ----

tray=$(timeout 20 xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -n1)
[[ -n "$tray" ]] || fail "no system tray on the display"
eval "$(timeout 20 xdotool getwindowgeometry --shell "$tray" | sed 's/^/TRAY_/')"
timeout 20 xdotool mousemove "$((TRAY_X + 9))" "$((TRAY_Y + 9))" click 3
menu=""
for ((i = 0; i < 50; i++)); do
  for w in $(timeout 20 xdotool search --onlyvisible --pid "$desk" 2>/dev/null); do
    [[ "$w" != "$window" ]] && menu=$w
  done
  [[ -n "$menu" ]] && break
  sleep 0.1
done
[[ -n "$menu" ]] || fail "right-clicking the tray icon showed no menu"
keep tray_menu "$menu"
timeout 20 xdotool mousemove 1000 900 click 1
sleep 0.5

# ---- Back from the ball: a long press, then a module switch ----

timeout 20 xdotool mousemove "$ball_x" "$ball_y" mousedown 1
sleep 1.5
timeout 20 xdotool mouseup 1
wait_size "$full_w" "$full_h" "the full window after a long press on the ball"
keep ball_to_full
switch_module todo
say "back from the ball, the module switch redraws ($shot)"

# ---- The session ends with copied texts waiting ----

texts=("Notes from the planning call about the spring garden"
  "Remember to water the tomatoes before the weekend trip"
  "The library closes early on Friday so return the books")
for text in "${texts[@]}"; do
  timeout 60 "$wine_run" "$clipboard_put" "$text" || fail "could not copy \"$text\""
  # Read by the program before the next copy replaces it.
  sleep 1.5
done
(($(requests_to /diary_v2/submit) == 0)) || fail "the copied texts were saved before the session ended"
say "three texts copied; the session ends"
ending_at=$(date +%s%3N)
timeout 60 "$wine_run" wineboot --end-session >/dev/null 2>&1 &
ender=$!
# Up to a minute: beside the sanitizer and fuzz runs, Wine's round of the session's end
# messages alone has taken over 20 s.
for ((i = 0; i < 600; i++)); do
  kill -0 "$desk" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$desk" 2>/dev/null && fail "the program did not end with the session"
# How long the session's end took, for the log: from wineboot's start to the save reaching the
# stand-in and to the program's end.
ended_at=$(date +%s%3N)
saved_at=$(grep -a '"path":"/diary_v2/submit"' "$work/requests.jsonl" | head -n 1 |
  sed -n 's/.*"time":"\([^"]*\)".*/\1/p')
[[ -n "$saved_at" ]] && saved_at=$(date -d "$saved_at" +%s%3N)
say "the session's end: the save after ${saved_at:+$((saved_at - ending_at)) ms}, the program's end after $((ended_at - ending_at)) ms (polled every 100 ms)"
# Like Windows, Wine ends the process itself once its windows answered WM_ENDSESSION (exit code
# 137 here, the kill): whatever was to be saved must have been saved by then.
wait "$desk"
desk=""
wait "$ender"
saved=$(grep -a '"path":"/diary_v2/submit"' "$work/requests.jsonl")
(($(grep -c . <<<"$saved") == 1)) || fail "expected one save of the copied texts, the stand-in saw: $saved"
for text in "${texts[@]}"; do
  grep -qF "$text" <<<"$saved" || fail "the save at the session's end lacks \"$text\": $saved"
done
say "the session's end saved the copied texts and ended the program"
echo "desk-e2e: OK"
