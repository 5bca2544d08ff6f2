#!/usr/bin/env bash
# Measures the full window at rest, module by module, as a user leaves it: the real program
# signed in against the local stand-in on a private Xvfb display (run it under
# scripts/with-xvfb.sh). For each module it opens the module with the quick switcher, waits
# five seconds after that last input and then reads, over the next `HALVO_IDLE_SECONDS`
# (default 5), the process's CPU time (all threads, /proc/<pid>/stat) and the main thread's
# context switches (its wake-ups, /proc/<pid>/task/<pid>/status), then its resident memory.
# Prints one line a module:
#   <module> <CPU ms a second> <main-thread wake-ups a second> <resident MB>
# "ball" in the list measures the floating ball (reached with the note's hotkey twice) with the
# foreground watch on (its aura turning); the full window is gone from then on. Memory after a
# visit to every module: list them all, then home and ball. Needs build/linux/out/halvo_desk and standin_service, and xdotool.
#   scripts/with-xvfb.sh bash scripts/idle-cost.sh [module ...]
#   scripts/with-xvfb.sh bash scripts/idle-cost.sh ball
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/linux/out
seconds=${HALVO_IDLE_SECONDS:-5}
modules=("$@")
((${#modules[@]})) || modules=(home diary ledger todo growth)

work=$(mktemp -d /tmp/halvo-idle.XXXXXX)
standin_pid= desk_pid=
cleanup() {
  if [[ -n $desk_pid ]]; then kill "$desk_pid" 2>/dev/null; wait "$desk_pid" 2>/dev/null || true; fi
  if [[ -n $standin_pid ]]; then kill "$standin_pid" 2>/dev/null; wait "$standin_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

"$out/standin_service" --port 0 --data "$work/standin.sqlite" --log "$work/requests.log" >"$work/standin.out" 2>&1 &
standin_pid=$!
for _ in $(seq 100); do grep -q "demo account" "$work/standin.out" && break; sleep 0.1; done
base=$(grep -o 'listening on http://[^ ]*' "$work/standin.out" | head -1 | cut -d' ' -f3)
moru=$(grep -o 'user number [0-9]*' "$work/standin.out" | head -1 | cut -d' ' -f3)

mkdir -p "$work/home/.config/HalvoSpace/halvo_desk" "$work/home/.local/share" "$work/home/run"
chmod 700 "$work/home/run"
extra=
[[ " ${modules[*]} " == *" ball "* ]] && extra='"desktop_context_watch": true,'
cat >"$work/home/.config/HalvoSpace/halvo_desk/preferences.json" <<JSON
{$extra "privacy_policy_agreed": true, "moru_id": "$moru", "desktop_appearance_chosen": true,
 "desktop_jianxia_onboarding_done": true, "desktop_guide_done": true,
 "desktop_auto_check_update": false}
JSON
(
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/home/run HALVO_API_BASE=$base
  unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
  exec "$out/halvo_desk" >"$work/desk.out" 2>&1
) &
desk_pid=$!

window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$desk_pid" 2>/dev/null | head -1) || true
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "idle-cost: no window" >&2; exit 1; }
sleep 3
tick=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$desk_pid/stat"; }
wakes() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$desk_pid/task/$desk_pid/status"; }

rss() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$desk_pid/status"; }

printf '%-10s %8s %8s %8s\n' module "ms/s" "wake/s" "MB"
for m in "${modules[@]}"; do
  if [[ $m == ball ]]; then
    # The note's hotkey twice: the full window becomes the note, the note the ball.
    for _ in 1 2; do
      xdotool key ctrl+alt+q
      sleep 2
    done
  elif [[ $m != home ]]; then
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
    xdotool key --window "$window" ctrl+k
    sleep 0.3
    xdotool type --delay 30 "$m"
    sleep 0.2
    xdotool key Return
  fi
  sleep 5
  c0=$(cpu) w0=$(wakes)
  sleep "$seconds"
  c1=$(cpu) w1=$(wakes)
  awk -v m="$m" -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v t="$tick" -v s="$seconds" -v r="$(rss)" \
    'BEGIN {printf "%-10s %8.1f %8.1f %8s\n", m, c * 1000 / t / s, w / s, r}'
done
