#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine on the prefix's display, against the local
# stand-in of the service on 127.0.0.1: first start → consent page → agree → sign-in gate →
# the stand-in's demo account typed in → the signed-in shell. Real input (xdotool, XTest); what
# the window's root shows is read from the start-up trace in the program's crash log; each step
# is kept as a screenshot and checked for drawn content.
#
#   desk-e2e.sh <program folder> <stand-in program> <screenshot folder> <wine-run.sh>
#
# Wine gives the program the prefix's own profile folders whatever the environment says, so the
# program's folders there (preferences, crash log) are removed before the run, for a first start,
# and after it, so the prefix's other tests meet a first start too.
set -u
folder=$1 standin=$2 shots=$3 wine_run=$4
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

cleanup() {
  [[ -n "$desk" ]] && kill "$desk" 2>/dev/null && wait "$desk" 2>/dev/null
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
  exit 1
}

[[ -x "$standin" ]] || fail "no stand-in program at $standin (build the Linux tree first)"
[[ -f "$folder/halvo_desk.exe" && -f "$folder/data/app.dll" ]] || fail "no program folder at $folder"

# ---- The stand-in ----

start_standin "$standin"

# ---- Reading the program (traces, wait_trace, requests_to, window_box: desk-run.sh) ----

# Grabs are bounded like every X tool call.
grab() { timeout 30 import -window "$window" "$1" 2>/dev/null; }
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
HALVO_API_BASE=$address "$wine_run" "$folder/halvo_desk.exe" &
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
sleep 1
shot="$shots/win_e2e_3_shell.png"
grab "$shot" && drawn "$shot" || fail "the shell is not drawn ($shot)"
say "signed in, the shell shows ($shot)"
echo "desk-e2e: OK"
