#!/usr/bin/env bash
# The floating ball's see-through corners under Wine. The Windows program draws the ball on the
# colour key #010203 and the host makes that colour transparent (a layered window with
# SetLayeredWindowAttributes(LWA_COLORKEY)); what the user must see around the ball is the
# desktop behind it. In a prefix of its own on a private display (see with-xvfb.sh), against the
# local stand-in of the service:
#   1. the display's root is painted one plain colour that the program never draws;
#   2. the program starts signed in (its preferences seeded in the prefix) and shows the full
#      window; a close request turns it into the ball (72 x 72);
#   3. a grab of the screen under the ball window: its four corners show the root's colour,
#      no pixel of the window shows the key colour, and its middle shows the ball (neither).
# The grab is kept as <screenshot folder>/win_ball_colour_key.png.
#
#   ball-colour-key.sh <program folder> <stand-in program> <shared prefix> <own prefix> <screenshot folder>
set -u
folder=$1 standin=$2 shared=$3 prefix=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desk-run.sh"
source "$here/wine-env.sh"
wine_env "$shared" "$prefix"
# A colour the program never draws, far from the key colour and from the ball's art.
backdrop='#3C78C8'
key='#010203'
work=$(mktemp -d /tmp/halvo-ball-key.XXXXXX)
mkdir -p "$shots"
shot="$shots/win_ball_colour_key.png"
desk="" server=""

finish() {
  [[ -n "$desk" ]] && kill "$desk" 2>/dev/null && wait "$desk" 2>/dev/null
  [[ -n "$server" ]] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null
  "$wineserver" -k 2>/dev/null
  timeout 10 "$wineserver" -w 2>/dev/null
  # The next run copies the prefix afresh anyway; the copy is large.
  rm -rf "$work" "$prefix"
}
trap finish EXIT
fail() {
  echo "ball-colour-key: FAILED [${SECONDS}s]: $*"
  echo "--- start-up traces"
  traces
  program_log
  exit 1
}
say() { echo "ball-colour-key: [${SECONDS}s] $*"; }

# A close request as the user gives it: Alt+F4 to the window, which has the focus (Wine turns it
# into SC_CLOSE and WM_CLOSE, which the host passes to the app).
close_request() { timeout 20 xdotool key --clearmodifiers alt+F4; }
# The colour of a pixel of an image as #RRGGBB.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6 | sed 's/^/#/'; }

[[ -x "$standin" ]] || fail "no stand-in program at $standin (build the Linux tree first)"
[[ -f "$folder/halvo_desk.exe" && -f "$folder/data/app.dll" ]] || fail "no program folder at $folder"
[[ -n "${DISPLAY:-}" ]] || fail "no display (run under with-xvfb.sh)"
"$here/../setup/fresh-prefix.sh" "$shared" "$prefix" || fail "no fresh prefix"
profile=$(compgen -G "$prefix/drive_c/users/*/AppData/Roaming" | grep -v /Public/ | head -n1)
[[ -n "$profile" ]] || fail "the prefix has no user profile"

# ---- The stand-in, the backdrop, the preferences of a signed-in user ----

start_standin "$standin"

# ImageMagick's display sets the root's background and exits (with 1, whatever it did): the
# root itself tells whether it took.
convert -size 64x64 "xc:$backdrop" "$work/backdrop.png"
timeout 20 display -window root "$work/backdrop.png" 2>/dev/null
timeout 20 import -window root -crop 8x8+600+400 +repage "$work/root.png" 2>/dev/null
[[ $(pixel "$work/root.png" 4 4) == "$backdrop" ]] || fail "could not paint the root"

mkdir -p "$profile/HalvoSpace/halvo_desk"
cat >"$profile/HalvoSpace/halvo_desk/preferences.json" <<EOF
{"privacy_policy_agreed": true, "moru_id": "$moru_id", "desktop_appearance_chosen": true,
 "desktop_jianxia_onboarding_done": true, "desktop_guide_done": true,
 "desktop_auto_check_update": false}
EOF

# ---- The full window, then the ball ----

program_log_to "$work/wine.log"
HALVO_API_BASE=$address "$wine" "$folder/halvo_desk.exe" >>"$work/wine.log" 2>&1 &
desk=$!
wait_window
wait_trace "agreed=true loggedIn=true" 60 || fail "the program did not start signed in"
sleep 1
say "signed in, the full window shows; asking it to close"
close_request "$window"
ball=""
for ((i = 0; i < 200; i++)); do
  for w in $(timeout 20 xdotool search --onlyvisible --pid "$desk" 2>/dev/null); do
    window=$w
    window_box
    ((WIDTH == 72 && HEIGHT == 72)) && ball=$w && break 2
  done
  sleep 0.1
done
[[ -n "$ball" ]] || fail "the close request did not turn the window into the ball"

# ---- What the screen shows under the ball ----

# The window takes the ball's size before the ball is painted into it: until then the grab may
# show what the full window last drew, cut to 72 x 72 (the page's paper). So the screen is
# grabbed until it shows the finished ball or a while has passed, and the checks are made on the
# last grab: a key colour that is not see-through, or a ball that never comes, stays on screen.
ball_check() {
  middle=$(pixel "$shot" 36 36)
  [[ -n "$middle" && ${middle^^} != "$backdrop" && ${middle^^} != "$key" ]] ||
    { problem="the ball's middle shows $middle, not the ball ($shot)"; return 1; }
  local corner cx cy seen
  for corner in "1 1" "70 1" "1 70" "70 70"; do
    read -r cx cy <<<"$corner"
    seen=$(pixel "$shot" "$cx" "$cy")
    [[ ${seen^^} == "$backdrop" ]] ||
      { problem="the ball window's corner $cx,$cy shows $seen, not the desktop behind it ($backdrop) ($shot)"; return 1; }
  done
  keyed=$(convert "$shot" -fill white +opaque "$key" -fill black -opaque "$key" -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)
  ((keyed == 0)) || { problem="$keyed pixels of the ball window show the key colour ($shot)"; return 1; }
  problem=""
}
middle="" problem="no grab of the ball window" grabs=0
for ((i = 0; i < 100; i++)); do
  window_box
  if timeout 30 import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot" 2>/dev/null; then
    grabs=$((grabs + 1))
    ball_check && break
  fi
  sleep 0.2
done
say "the ball at $X,$Y after $grabs grabs; its middle shows $middle ($shot)"
[[ -z "$problem" ]] || fail "$problem"
say "the corners show the desktop, no pixel shows the key colour"
echo "ball-colour-key: OK"
