#!/usr/bin/env bash
# The setup program packed around the real program folder, under Wine in a fresh prefix of
# its own (run on a private display, see with-xvfb.sh):
#   1. a silent install into a folder of the prefix exits 0 and leaves the program folder's
#      files byte for byte, plus Uninstall.exe;
#   2. the installed program, which the silent install starts, shows its window and draws its
#      first screen (the grab is kept); a second start of the installed program exits 0;
#   3. the program is ended, and a silent uninstall through the installed Uninstall.exe
#      removes the install folder, and its temporary copy then removes itself.
# Everything the round starts under Wine (the installed program, the uninstaller's temporary
# copy and the clean-up it leaves behind) has ended, or is ended, before the script returns:
# a Wine process that outlived the round would keep the test's output open.
#
#   setup-round.sh <setup.exe> <packed program folder> <shared prefix> <own prefix> <shot.png>
set -u
setup=$1 program=$2 shared=$3 prefix=$4 shot=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window-check.sh"
# Wine maps the host program's Chinese file name through the locale.
export LC_ALL=C.UTF-8
source "$here/wine-env.sh"
wine_env "$shared" "$prefix"
exe_name=禾沃笺匣.exe
installed="$prefix/drive_c/HalvoRound/app"
host_pid=""

temp_dirs() {
  compgen -G "$prefix/drive_c/users/*/AppData/Local/Temp/HalvoUninst-*" || true
  compgen -G "$prefix/drive_c/users/*/Temp/HalvoUninst-*" || true
}

finish() {
  [[ -n "$host_pid" ]] && kill "$host_pid" 2>/dev/null
  # Let what is still running end by itself for a while, then end the prefix's processes.
  timeout 20 "$wineserver" -w 2>/dev/null
  "$wineserver" -k 2>/dev/null
  timeout 10 "$wineserver" -w 2>/dev/null
}
trap finish EXIT
fail() {
  echo "setup-round: FAILED: $*"
  exit 1
}

"$here/../setup/fresh-prefix.sh" "$shared" "$prefix" || fail "no fresh prefix"
rm -f "$shot"

wine_log=$(dirname "$shot")/win_setup_round.wine.log
: >"$wine_log"
timeout 120 "$wine" "$setup" /S '--dir=C:\HalvoRound\app' </dev/null >>"$wine_log" 2>&1
code=$?
((code == 0)) || fail "the silent install exited with $code"
[[ -f "$installed/$exe_name" && -f "$installed/data/app.dll" && -f "$installed/Uninstall.exe" ]] ||
  fail "the installed folder lacks $exe_name, data/app.dll or Uninstall.exe: $(ls "$installed" 2>&1)"
diff -r --exclude=Uninstall.exe "$program" "$installed" >/dev/null ||
  fail "the installed files differ from the program folder"
echo "setup-round: silent install exited 0, files in place"

# The silent install starts the installed program: find its window. Wine gives each window
# the pid of its own process, whose command line names the installed executable.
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
[[ -n "$window" ]] || fail "the installed program showed no window within 90 s"
check_first_screen "$window" "$shot" || fail "the installed program: $first_screen_error"
echo "setup-round: the installed program's first screen is drawn ($shot)"

timeout 60 "$wine" "$installed/$exe_name" </dev/null >>"$wine_log" 2>&1
code=$?
((code == 0)) || fail "the second start of the installed program exited with $code"
echo "setup-round: second start exited 0"

kill "$host_pid"
for ((i = 0; i < 100; i++)); do
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$host_pid" 2>/dev/null && fail "the installed program did not end"
host_pid=""

# Uninstall.exe hands over to a temporary copy of itself and exits: wait for the folder to go.
timeout 60 "$wine" "$installed/Uninstall.exe" /S </dev/null >>"$wine_log" 2>&1
code=$?
((code == 0)) || fail "the silent uninstall exited with $code"
for ((i = 0; i < 600; i++)); do
  [[ -e "$installed" ]] || break
  sleep 0.1
done
[[ -e "$installed" ]] && fail "the install folder is still there after the uninstall: $(ls -R "$installed")"
echo "setup-round: silent uninstall removed the install folder"

# The temporary copy waits a moment, then its clean-up removes its private folder: the
# uninstall is done only when that folder is gone too.
for ((i = 0; i < 600; i++)); do
  [[ -z "$(temp_dirs)" ]] && break
  sleep 0.1
done
left=$(temp_dirs)
[[ -z "$left" ]] || fail "the uninstaller's temporary copy is still there: $left"
timeout 30 "$wineserver" -w || fail "Wine processes of the round did not end after the uninstall"
echo "setup-round: the temporary copy removed itself and every process of the round ended"
echo "setup-round: OK"
