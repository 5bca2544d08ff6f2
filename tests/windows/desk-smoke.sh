#!/usr/bin/env bash
# Smoke test of a laid-out halvo_desk.exe folder under Wine (wine-run.sh picks the display):
#   1. the first start loads the module in data/ and its first screen is drawn with real glyphs;
#   2. a second start exits 0 at once and wakes the first (its module gets onSecondInstance);
#   3. the module's "quit" over the channel then ends the first with exit code 0.
#
#   desk-smoke.sh <program folder> <screenshot.png> <wine-run.sh>
set -u
folder=$1 shot=$2 wine_run=$3
log=$(mktemp /tmp/halvo-desk-smoke.XXXXXX)
export HALVO_SMOKE_LOG=$log HALVO_SMOKE_SHOT=$shot
rm -f "$shot"

fail() {
  echo "desk-smoke: FAILED: $*"
  echo "--- module log"
  cat "$log"
  [[ -n "${first:-}" ]] && kill "$first" 2>/dev/null
  rm -f "$log"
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

"$wine_run" "$folder/halvo_desk.exe" &
first=$!
wait_for '^drawn ' 90 || fail "the first start drew no first screen within 90 s"
grep -q '^drawn ok' "$log" || fail "the first screen is not drawn with real glyphs"
echo "desk-smoke: first screen drawn ($shot)"

timeout 60 "$wine_run" "$folder/halvo_desk.exe"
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
rm -f "$log"
echo "desk-smoke: OK"
