#!/usr/bin/env bash
# Installs what is missing, builds the four trees (scripts/build.sh) and runs every test: native
# unit tests and Qt tests offscreen under the sanitizers, X11 tests under private Xvfb displays,
# the fuzz targets for a short time and the Windows tests under Wine.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Every process the tests start inherits this mark, so the end of the run can tell what this
# run left behind from what else runs on the machine.
export HALVO_TEST_RUN="run-$$-$RANDOM"

# Every test and benchmark runs with a home of its own (scripts/private-home.sh): the real
# home's config, data, state and cache folders of this program and its test programs are left
# as they were, which the end of the run checks against this mark.
real_home=$HOME
home_mark=$(mktemp)
# What of this program's in the real home changed since the mark, one path a line.
home_writes() {
  shopt -s extglob
  local -A ours=([HalvoSpace]=1 [halvo_desk]=1 [QtProject.conf]=1)
  local f dir entry
  # Qt names a program's own folders after the program: every program the trees built.
  for f in build/*/out/*; do
    [[ -f $f && -x $f ]] && ours[${f##*/}]=1
  done
  for dir in "$real_home/.config" "$real_home/.local/share" "$real_home/.local/state" "$real_home/.cache" \
    ${XDG_CONFIG_HOME:+"$XDG_CONFIG_HOME"} ${XDG_DATA_HOME:+"$XDG_DATA_HOME"} \
    ${XDG_STATE_HOME:+"$XDG_STATE_HOME"} ${XDG_CACHE_HOME:+"$XDG_CACHE_HOME"}; do
    [[ -d $dir ]] || continue
    for entry in "$dir"/* "$dir"/.[!.]*; do
      [[ -e $entry || -L $entry ]] || continue
      # (Not the Windows Qt SDK's build cache, "halvo": the run may build it on purpose.)
      [[ -n ${ours[${entry##*/}]:-} || ${entry##*/} == @(HalvoSpace*|halvo_*|*_test|*_bench|*_probe) ]] || continue
      find "$entry" -newer "$home_mark" 2>/dev/null | head -5
    done
  done | sort -u
}

# The shared Wine prefixes and their displays end with the run, whatever failed.
stop_wine() {
  local prefix
  for prefix in build/win/wineprefix build/win/wineprefix-setup build/winqt/wineprefix \
    build/winqt/wineprefix-winsetup; do
    [[ -d "$prefix" ]] || continue
    timeout 60 bash scripts/wine-prefix.sh --stop "$prefix" >/dev/null 2>&1 || true
  done
}
# What is still running with this run's mark, one "pid command" line each.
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
# A run stopped half-way also ends the builds and tests still running beside it.
finished=0
on_exit() {
  local left
  if ((!finished)); then
    left=$(leftovers)
    [[ -z "$left" ]] || kill $(awk '{print $1}' <<<"$left") 2>/dev/null
  fi
  stop_wine
}
trap on_exit EXIT

jobs=${HALVO_TEST_JOBS:-$(nproc)}
logs=$(mktemp -d)
status=0

# run_ctest <name> <niceness> <tree> [ctest options]
run_ctest() {
  local name=$1 niceness=$2 dir=$3
  shift 3
  [[ -d "$dir" ]] || return 0
  echo "==== $name tests ($dir)"
  # Wall and CPU time of the stage on stderr, like the build's stages (docs/ci-time.md).
  local TIMEFORMAT="stage $name tests: %0R s wall, %0U s user, %0S s sys" rc
  time {
    nice -n "$niceness" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "$@" \
      2>&1 | tee "$logs/$name.log"
    rc=${PIPESTATUS[0]}
  }
  return "$rc"
}

# What the builds and tests need is installed once, first (python3 reads the includes below).
[[ "${HALVO_DEPS_DONE:-0}" == 1 ]] || bash scripts/deps.sh || exit 1
export HALVO_DEPS_DONE=1

# The app module's floors (docs/architecture.md): a moment's read of the includes, before any build.
echo "==== module floors"
if ! python3 scripts/check-floors.py; then
  floors_failed=1
  status=1
fi
# No nested event loop (exec(), static dialog helpers) in the app module: a page deleted while
# one runs is freed twice.
echo "==== module event loops"
if ! python3 scripts/check-event-loops.py; then
  loops_failed=1
  status=1
fi

# Without a cached Windows Qt SDK (scripts/windows-qt-sdk.sh) its build starts now, beside the
# trees' builds and below them in priority: its configure is one process for minutes, and
# niced it takes what the builds and the waiting tests leave of the processors instead of
# running alone before build/winqt. build/winqt takes it from the cache once it is done. With
# the SDK cached this returns at once.
sdk_pid=""
if [[ "${HALVO_SKIP_WINDOWS:-0}" != 1 ]]; then
  nice -n 15 bash scripts/windows-qt-sdk.sh >/dev/null 2>"$logs/sdk.err" &
  sdk_pid=$!
fi
# sdk_ready: waits for that build; a failed one is reported and leaves build/winqt out.
sdk_ready() {
  [[ -n "$sdk_pid" ]] || return 0
  local TIMEFORMAT="stage winqt-sdk wait: %0R s wall" rc
  time { wait "$sdk_pid"; rc=$?; }
  sdk_pid=""
  cat "$logs/sdk.err" >&2
  ((rc == 0)) && return 0
  build_failed="${build_failed:-Windows Qt SDK}"
  return 1
}

# The trees are built one after another, and each tree's tests start as soon as it is built,
# beside the builds that follow: most of the x11 and Wine tests' time is waiting (for Xvfb, Wine,
# windows, animations), which the compilers fill. Builds run niced and the sanitizer and fuzz
# runs half as much, so the tests that wait on real time (x11, Wine) get the processor whenever
# they want it and keep the timing they have when run alone. Each stage's output is printed
# whole when its turn comes, in the order the stages started.
started=()
# The benchmarks' short runs (reported for every log, never asserted) start as soon as
# build/linux is there, beside the builds that follow instead of after the last test: their live
# cases mostly wait out seconds of a window at rest or animating, which the compilers fill. They
# run below the tests and above the builds (their own build of the benchmarks below the tests
# too), and each compares with a baseline measured in the same run, beside the same load.
bench_pid=""
bench_stage() {
  {
    local TIMEFORMAT="stage benchmarks: %0R s wall, %0U s user, %0S s sys"
    time {
      HALVO_BENCH_BUILD_NICE=5 nice -n 5 bash scripts/bench-ratios.sh --skip desktop_startup_bench
    }
  } >"$logs/bench.out" 2>&1 &
  bench_pid=$!
}
test_stage() {
  run_ctest "$@" >"$logs/$1.out" 2>&1 &
  started+=("$1:$!")
}
build_failed=""
build() {
  [[ -z "$build_failed" ]] || return 1
  HALVO_TEST_SPLIT=1 nice -n "$build_nice" bash scripts/build.sh "$@" && return 0
  build_failed="$*"
  return 1
}

# The Windows trees come before the sanitizer tree, so the tests that mostly wait all run
# beside a long build; the sanitizer and fuzz runs, which keep the processors busy, come last.
# build/winqt packs its setup program with build/linux's packer and links build/win's Qt-free
# libraries (its build brings them up to date, a no-op here, beside build/win's running tests).
build_nice=0
build linux && test_stage native 0 build/linux && bench_stage
build_nice=10
build win && test_stage windows 0 build/win
sdk_ready && build winqt && test_stage windows-qt 0 build/winqt
# Each fuzz target runs for a short fixed time (HALVO_FUZZ_SECONDS when configured). They are
# built in build/asan (scripts/build.sh) unless the sanitizer tree is left out or clang is
# missing: then in build/fuzz, whose build the sanitizer tests run beside. In build/asan one
# ctest runs the tests and the fuzz targets together, each on a processor of its own, so a
# fuzz target fuzzes as long and as fast as it did alone after the last build.
if build asan; then
  if grep -qx 'HALVO_BUILD_FUZZERS:BOOL=ON' build/asan/CMakeCache.txt; then
    test_stage asan+fuzz 5 build/asan -L 'unit|qt|fuzz'
  else
    test_stage asan 5 build/asan -L 'unit|qt'
    build fuzz && test_stage fuzz 5 build/fuzz -L fuzz
  fi
fi

# A build that stopped before build/winqt still waits for the SDK, which must not outlive the run.
sdk_ready
for entry in "${started[@]}"; do
  name=${entry%%:*}
  wait "${entry#*:}" || status=1
  cat "$logs/$name.out"
done
if ((${floors_failed:-0})); then
  echo "module floors: an include crosses the floors (see the top of this log)"
fi
if ((${loops_failed:-0})); then
  echo "module event loops: a nested event loop in module/ (see the top of this log)"
fi
if [[ -n "$build_failed" ]]; then
  echo "build failed: $build_failed"
  status=1
fi

if [[ -n "$bench_pid" ]]; then
  wait "$bench_pid"
  cat "$logs/bench.out"
  # The start-up benchmark times whole programs from their fork to their first frame: it runs
  # last, alone on a machine whose builds and tests have ended, as a user's start would.
  startup_bench_stage() {
    local TIMEFORMAT="stage start-up benchmark: %0R s wall, %0U s user, %0S s sys"
    time bash scripts/bench-ratios.sh --only desktop_startup_bench
  }
  startup_bench_stage 2>&1
fi

passed=0
failed=0
skipped=""
for f in "$logs"/*.log; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$f" | tail -1)
  [[ -n "$line" ]] || continue
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  # A test that said it could try nothing (its skip code) neither passed nor failed.
  skips=$(grep -E '^\s+[0-9]+ - .* \(Skipped\)$' "$f" | sed -E 's/^\s+[0-9]+ - (.*) \(Skipped\)$/\1/')
  skipped+=${skips:+ $skips}
  passed=$((passed + total - bad - $(grep -c . <<<"$skips")))
  failed=$((failed + bad))
done
rm -rf "$logs"
failed=$((failed + ${floors_failed:-0} + ${loops_failed:-0}))

finished=1
# Nothing the tests started may outlive them: a leftover Wine, Xvfb or program process
# would hold CI's output open until its time limit.
stop_wine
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
# The tests and benchmarks wrote nothing into the real home.
touched=$(home_writes)
rm -f "$home_mark"
if [[ -n "$touched" ]]; then
  echo "==== the tests wrote into the real home ($real_home), which they must leave alone:"
  echo "$touched"
  failed=$((failed + 1))
  status=1
fi
echo
[[ -n "$skipped" ]] && echo "skipped (they say why above):"$skipped
echo "all: $passed passed, $failed failed"
exit $status
