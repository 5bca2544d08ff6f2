#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test: native unit tests, Qt
# tests offscreen, X11 tests under private Xvfb displays and the Windows tests under Wine.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh || { echo "build failed"; exit 1; }

jobs=${HALVO_TEST_JOBS:-$(nproc)}
logs=$(mktemp -d)
status=0

run_ctest() {
  local name=$1 dir=$2
  [[ -d "$dir" ]] || return 0
  echo "==== $name tests ($dir)"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 2>&1 | tee "$logs/$name.log"
  local rc=${PIPESTATUS[0]}
  ((rc == 0)) || status=1
}

run_ctest native build/linux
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
echo
echo "all: $passed passed, $failed failed"
exit $status
