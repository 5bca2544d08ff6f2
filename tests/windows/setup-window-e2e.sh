#!/usr/bin/env bash
# The installer as a user meets it: the real setup program started without switches, in a
# prefix of its own, under a window manager (openbox, whose frame is thicker than the one Wine
# draws itself), on the display given by with-xvfb.sh.
#
#   setup-window-e2e.sh <setup.exe> <packed program folder> <shared prefix> <own prefix>
#                       <screenshot folder> <setup_window_probe.exe>
#
# 1. The form: every control whole inside the client area; the face the setup log names has a
#    glyph for every text of the window, and the screenshot of the client area shows drawn text,
#    not the boxes of missing glyphs, in the title, the label, the check boxes and the buttons;
#    the default button "立即安装" has the keyboard focus.
# 2. Esc leaves the form: the program ends with 0 and nothing is installed.
# 3. Started again, Enter installs into the default folder: the program ends with 0, the files
#    are those of the program folder, the uninstall entry names the folder, both shortcuts are
#    there, and the installed program is started and draws its first screen.
set -u
setup=$1 program=$2 shared=$3 prefix=$4 shots=$5 probe=$6
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window-check.sh"
# Wine maps the host program's Chinese file name through the locale.
export LC_ALL=C.UTF-8
source "$here/wine-env.sh"
wine_env "$shared" "$prefix"
# Whatever Wine or the window manager write into a home folder stays in the build tree.
export HOME="$prefix.home" XDG_CONFIG_HOME="$prefix.home/.config" XDG_CACHE_HOME="$prefix.home/.cache"
exe_name=禾沃笺匣.exe
window_class=HalvoSetupWnd
manager="" setup_pid="" host_pid=""

finish() {
  [[ -n "$host_pid" ]] && kill "$host_pid" 2>/dev/null
  [[ -n "$setup_pid" ]] && kill "$setup_pid" 2>/dev/null
  "$wineserver" -k 2>/dev/null
  timeout 10 "$wineserver" -w 2>/dev/null
  [[ -n "$manager" ]] && kill "$manager" 2>/dev/null
}
trap finish EXIT
fail() {
  echo "setup-window-e2e: FAILED: $*"
  exit 1
}
say() { echo "setup-window-e2e: $*"; }
# The form's checks each report what they find before the run stops on the first that failed.
problems=()
problem() {
  echo "setup-window-e2e: FAILED: $*"
  problems+=("$*")
}

"$here/../setup/fresh-prefix.sh" "$shared" "$prefix" || fail "no fresh prefix"
rm -rf "$HOME"
mkdir -p "$HOME" "$shots"
profile=$(compgen -G "$prefix/drive_c/users/*/AppData/Local" | grep -v '/Public/' | head -n 1)
[[ -n "$profile" ]] || fail "the prefix has no user profile"
user_dir=${profile%/AppData/Local}
installed="$profile/HalvoSpace/app"
# Wine's %TEMP% is the profile's Temp folder.
setup_log="$user_dir/Temp/halvo_setup.log"
rm -f "$setup_log"
wine_log="$shots/win_setup_window.wine.log"
: >"$wine_log"

wm_dir="$prefix.openbox"
start_openbox "$wm_dir" || fail "openbox did not start"

# probe_form: waits for the form and reads it into $form (setup_window_probe's lines).
probe_form() {
  form=""
  for ((i = 0; i < 600; i++)); do
    form=$("$wine" "$probe" window "$window_class" 2>/dev/null | tr -d '\r')
    grep -q '^control 106 ' <<<"$form" && return 0
    kill -0 "$setup_pid" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}
field() { awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' <<<"$form"; }
control_rect() { awk -v id="$1" '$1 == "control" && $2 == id { print $3, $4, $5, $6; exit }' <<<"$form"; }

start_setup() {
  "$wine" "$setup" </dev/null >>"$wine_log" 2>&1 &
  setup_pid=$!
  probe_form || fail "the setup program showed no form"
}

# The X window of the form (its title), made the active one before keys are sent to it.
activate_form() {
  local xid
  xid=$(xdotool search --onlyvisible --name '禾沃笺匣 安装程序' 2>/dev/null | head -n 1)
  [[ -n "$xid" ]] || fail "no X window for the form"
  xdotool windowactivate --sync "$xid" 2>/dev/null || true
}

wait_setup_exit() {
  local code
  for ((i = 0; i < 1200; i++)); do
    kill -0 "$setup_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$setup_pid" 2>/dev/null && fail "the setup program did not end after $1"
  wait "$setup_pid"
  code=$?
  setup_pid=""
  ((code == 0)) || fail "the setup program ended with $code after $1"
}

# --- 1. The form as drawn ---------------------------------------------------------------------
start_setup
read -r cx cy cw ch <<<"$(field client)"
dpi=$(field dpi)
say "window $(field window), client $cw x $ch at $cx,$cy, dpi $dpi"
# Control rectangles are in pixels of the client area; every control must lie whole inside it.
while read -r _ id x y w h visible text; do
  ((x >= 0 && y >= 0 && x + w <= cw && y + h <= ch)) ||
    problem "control $id ($text) at $x,$y $w x $h is not whole inside the ${cw} x ${ch} client area"
done < <(grep '^control ' <<<"$form")
((${#problems[@]})) || say "every control lies whole inside the client area"

# The face the window chose holds every text's glyphs.
face=""
for ((i = 0; i < 100; i++)); do
  face=$(iconv -f UTF-16LE -t UTF-8 "$setup_log" 2>/dev/null | tr -d '\r' |
    sed -n 's/^.*SetupWindow: font //p' | tail -n 1)
  [[ -n "$face" ]] && break
  sleep 0.1
done
if [[ -z "$face" ]]; then
  problem "the setup log names no font for the window"
else
  glyphs=$("$wine" "$probe" glyphs "$window_class" "$face" 2>/dev/null | tr -d '\r')
  if ! grep -q '^checked ' <<<"$glyphs"; then
    problem "the glyph check did not run: $glyphs"
  elif grep -E '^(missing|substituted) ' <<<"$glyphs"; then
    problem "the face \"$face\" does not draw every text of the window"
  else
    say "face \"$face\" has every glyph of the window's texts"
  fi
fi

# The screenshot: text, not boxes, where the window draws its title and label (their places in
# the window's layout) and inside the check boxes and buttons. The window paints once shown;
# a grab that still shows boxes is taken again for a while before it counts.
scale() { echo $(($1 * dpi / 96)); }
inside() { # a control's rectangle less its frame
  local r
  read -r -a r <<<"$(control_rect "$2")"
  echo "$1:$((r[0] + 4)):$((r[1] + 4)):$((r[2] - 8)):$((r[3] - 8))"
}
regions=("title:$(scale 86):$(scale 30):$(scale 402):$(scale 28)" "label:$(scale 32):$(scale 100):$(scale 456):$(scale 22)"
  "$(inside desktop-box 103)" "$(inside menu-box 104)" "$(inside run-box 105)" "$(inside cancel 107)"
  "$(inside install 106)")
form_shot="$shots/win_setup_window_form.png"
for ((i = 0; i < 10; i++)); do
  sleep 0.5
  import -window root -crop "${cw}x${ch}+${cx}+${cy}" +repage "$form_shot" 2>/dev/null || continue
  convert "$form_shot" "$prefix.form.ppm" 2>/dev/null || continue
  cells=$(python3 "$here/text-cells.py" "$prefix.form.ppm" "${regions[@]}") && break
done
echo "$cells"
import -window root "$shots/win_setup_window_screen.png" 2>/dev/null
if python3 "$here/text-cells.py" "$prefix.form.ppm" "${regions[@]}" >/dev/null; then
  say "the form's texts are drawn ($form_shot)"
else
  problem "the form's texts are not drawn ($form_shot)"
fi

# The keyboard: the default button holds the focus.
if [[ "$(field default)" != 106 ]]; then
  problem "the window names $(field default) as its default button, not 106"
elif [[ "$(field focus)" != 106 ]]; then
  problem "the keyboard focus is on control $(field focus), not on 立即安装 (106)"
else
  say "立即安装 is the default button and holds the focus"
fi
((${#problems[@]} == 0)) || exit 1

# --- 2. Esc leaves the form --------------------------------------------------------------------
activate_form
xdotool key --clearmodifiers Escape
wait_setup_exit "Esc"
[[ -e "$installed" ]] && fail "Esc installed into $installed"
"$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\HalvoSpace' >/dev/null 2>&1 &&
  fail "Esc left an uninstall entry"
say "Esc ended the setup program with 0 and installed nothing"

# --- 3. Enter installs -------------------------------------------------------------------------
start_setup
[[ "$(field focus)" == 106 ]] || fail "started again, the focus is on control $(field focus), not on 立即安装"
activate_form
xdotool key --clearmodifiers Return
wait_setup_exit "Enter"
[[ -f "$installed/$exe_name" && -f "$installed/Uninstall.exe" ]] ||
  fail "the default folder lacks $exe_name or Uninstall.exe: $(ls "$installed" 2>&1)"
diff -r --exclude=Uninstall.exe "$program" "$installed" >/dev/null ||
  fail "the installed files differ from the program folder"
location=$("$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\HalvoSpace' \
  /v InstallLocation 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')
[[ "$location" == *'\AppData\Local\HalvoSpace\app' ]] || fail "the uninstall entry names \"$location\""
for lnk in "$user_dir/Desktop/禾沃笺匣.lnk" \
  "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/禾沃笺匣.lnk"; do
  [[ -f "$lnk" ]] || fail "no shortcut $lnk"
done
say "Enter installed into $location with both shortcuts"

# "安装完成后运行" was ticked: the installed program comes up and draws its first screen. Wine
# gives each window the pid of its own process, whose command line names the executable.
window=""
for ((i = 0; i < 900; i++)); do
  for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    pid=$(xdotool getwindowpid "$w" 2>/dev/null) || continue
    if tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "$exe_name\$"; then
      window=$w host_pid=$pid
      break
    fi
  done
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || fail "the installed program showed no window"
check_first_screen "$window" "$shots/win_setup_window_installed.png" ||
  fail "the installed program: $first_screen_error"
say "the installed program's first screen is drawn"
say "OK"
