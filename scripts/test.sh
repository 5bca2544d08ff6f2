#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test: native unit tests, Qt
# tests offscreen, X11 tests under private Xvfb displays and the Windows tests under Wine.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Each test built once: the sanitizer tree's unit and qt tests, the plain tree's x11 tests.
HALVO_TEST_SPLIT=1 bash scripts/build.sh || { echo "build failed"; exit 1; }

# Every process the tests start inherits this mark, so the end of the run can tell what this
# run left behind from what else runs on the machine.
export HALVO_TEST_RUN="run-$$-$RANDOM"

# The shared Wine prefixes and their displays end with the run, whatever failed.
stop_wine() {
  local prefix
  for prefix in build/win/wineprefix build/win/wineprefix-setup build/winqt/wineprefix \
    build/winqt/wineprefix-winsetup; do
    [[ -d "$prefix" ]] || continue
    timeout 60 bash scripts/wine-prefix.sh --stop "$prefix" >/dev/null 2>&1 || true
  done
}
trap stop_wine EXIT

jobs=${HALVO_TEST_JOBS:-$(nproc)}
logs=$(mktemp -d)
status=0

run_ctest() {
  local name=$1 dir=$2
  shift 2
  [[ -d "$dir" ]] || return 0
  echo "==== $name tests ($dir)"
  # Wall and CPU time of the stage on stderr, like the build's stages (docs/ci-time.md).
  local TIMEFORMAT="stage $name tests: %0R s wall, %0U s user, %0S s sys" rc
  time {
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "$@" 2>&1 | tee "$logs/$name.log"
    rc=${PIPESTATUS[0]}
  }
  ((rc == 0)) || status=1
}

# Each test is built in one tree (scripts/build.sh): the plain tree holds the x11 tests and
# the tools' own, the sanitizer tree the unit and qt tests, where any finding fails its test.
run_ctest native build/linux
run_ctest asan build/asan -L 'unit|qt'
# Each fuzz target runs for a short fixed time (HALVO_FUZZ_SECONDS when configured).
run_ctest fuzz build/fuzz -L fuzz
run_ctest windows build/win
run_ctest windows-qt build/winqt

if [[ -x build/linux/out/channel_bench ]]; then
  echo "==== channel benchmark"
  build/linux/out/channel_bench --benchmark_min_time=0.05 --benchmark_color=false 2>&1 | tail -4
fi

passed=0
failed=0
for f in "$logs"/*.log; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$f" | tail -1)
  [[ -n "$line" ]] || continue
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
rm -rf "$logs"

# Nothing the tests started may outlive them: a leftover Wine, Xvfb or program process
# would hold CI's output open until its time limit.
stop_wine
leftovers() {
  local env pid
  for env in /proc/[0-9]*/environ; do
    pid=${env#/proc/}
    pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
    if tr '\0' '\n' 2>/dev/null <"$env" | grep -qx "HALVO_TEST_RUN=$HALVO_TEST_RUN"; then
      echo "$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | cut -c1-150)"
    fi
  done
}
left=""
for ((i = 0; i < 20; i++)); do
  left=$(leftovers)
  [[ -z "$left" ]] && break
  sleep 0.5
done
if [[ -n "$left" ]]; then
  echo "==== processes the tests left behind (ended now):"
  echo "$left"
  awk '{print $1}' <<<"$left" | xargs -r kill -9 2>/dev/null || true
  failed=$((failed + 1))
  status=1
fi
echo
echo "all: $passed passed, $failed failed"
exit $status
