#!/usr/bin/env bash
# Short runs of the benchmarks that compare the product with a baseline measured in the same run,
# printing their ratio and figure lines only (each the median of its repetitions): a figure for
# every log, reported and never asserted (short runs on a loaded machine are noisy; docs/ holds
# the figures of full runs). Builds the
# benchmarks it runs in build/linux when they are missing (the test command's tree leaves them
# out of "all").
#
#   bash scripts/bench-ratios.sh [--only NAME | --skip NAME]
#
# --skip NAME leaves one benchmark's run out (it is still built); --only NAME runs that one alone
# and skips the channel benchmark. The test command runs the start-up benchmark last, alone, once
# every build and test has ended: it times whole programs from their fork, and beside the builds
# its wall clock followed the scheduler (the plain program's frame took 211 ms there against about
# 110 on a quiet machine, and the ratio moved by 0.1 to 0.3 between runs of one tree).
set -uo pipefail
only="" skip=""
while (($#)); do
  case $1 in
    --only) only=$2; shift 2 ;;
    --skip) skip=$2; shift 2 ;;
    *) echo "bench-ratios: unknown argument $1" >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

tree=build/linux
[[ -d $tree ]] || { echo "bench-ratios: $tree is not built" >&2; exit 0; }
# binary and the arguments of its short run (the switch cases set their own switches and
# repetitions: each switch runs until its fade has ended, about a quarter second)
runs=(
  "full_shell_bench --benchmark_filter=BM_MemoryAfterAllModules|BM_(Module|RealPagesStack)(Return|FirstOpen)|BM_ShellAtRest|BM_PlainWindow"
  "design2_bench --benchmark_filter=BM_AmbientIdleSecond|BM_PlainWindowAtDriftRate"
  "ball_bench --benchmark_filter=BM_LivePlainCircle/125|BM_LiveBallAura/|BM_LiveBallAuraKeyedWindow/shown:1|BM_PlainCircleSecond|BM_BallAnimatingSecond"
  "context_day_bench --benchmark_min_time=0.05"
  "host_capture_bench --benchmark_min_time=0.05"
  "bounds_bench --benchmark_min_time=0.05"
  "markdown_bench --benchmark_filter=BM_SafeMarkdownView/([2-9]|1[01])$ --benchmark_min_time=0.05"
  "desktop_startup_bench"
)
targets=()
for run in "${runs[@]}"; do targets+=("${run%% *}"); done
# HALVO_BENCH_BUILD_NICE: how much lower than the runs their build goes (the test command runs
# this beside its other builds and tests).
nice -n "${HALVO_BENCH_BUILD_NICE:-0}" cmake --build "$tree" -j "${HALVO_JOBS:-2}" --target "${targets[@]}" >/dev/null 2>&1 ||
  echo "bench-ratios: some benchmarks did not build" >&2
if [[ -z $only && -x $tree/out/channel_bench ]]; then
  echo "==== channel benchmark"
  bash scripts/private-home.sh "$tree/out/channel_bench" --benchmark_min_time=0.05 --benchmark_color=false 2>&1 | tail -4
fi
# The product against its baselines, from short runs: reported for every log, never asserted.
if [[ -n $only ]]; then echo "==== benchmark ratios (short runs): $only, alone"; else echo "==== benchmark ratios (short runs)"; fi
for run in "${runs[@]}"; do
  read -r -a words <<<"$run"
  [[ -z $only || ${words[0]} == "$only" ]] || continue
  [[ ${words[0]} != "$skip" ]] || continue
  binary=$tree/out/${words[0]}
  [[ -x $binary ]] || continue
  # The live cases run three one-second repetitions each here; Qt paints offscreen unless a display is chosen.
  platform=${QT_QPA_PLATFORM:-offscreen}
  wrap=()
  # The ball's aims are for the ball as the user has it: the Linux host's colour-keyed window on
  # X11. Its run is on a private X display (its figures say which window they are for). The
  # start-up's program and its bare window show real windows, on a private X display too.
  if [[ ${words[0]} == ball_bench || ${words[0]} == desktop_startup_bench ]] && command -v Xvfb >/dev/null; then
    platform=xcb
    wrap=(bash scripts/with-xvfb.sh)
  fi
  # The start-up's programs, their plain twins and their X server run on the same two
  # processors (the last two this run may use): a start left to the scheduler moved between
  # processors, and one tree's ratios moved by up to 0.25 between runs on a quiet machine.
  if [[ ${words[0]} == desktop_startup_bench ]] && command -v taskset >/dev/null; then
    cpus=$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-2:])))')
    echo "${words[0]}: figure processors its programs and X server run on: $cpus (of $(nproc))"
    wrap=(taskset -c "$cpus" "${wrap[@]}")
  fi
  status=0
  # Each run has a home of its own (after the build: the compiler cache's settings are the real home's).
  figures=$(HALVO_BENCH_LIVE_SECONDS=3 QT_QPA_PLATFORM=$platform timeout 300 bash scripts/private-home.sh \
    "${wrap[@]}" "$binary" "${words[@]:1}" --benchmark_color=false 2>/dev/null) || status=$?
  figures=$(grep -E '^(ratio|figure)' <<<"$figures" || true)
  if [[ -n $figures ]]; then
    sed "s|^|${words[0]} ($platform): |" <<<"$figures"
  fi
  # A benchmark that stopped early or printed nothing says so: its aims are then not shown.
  if ((status == 124)); then
    echo "${words[0]} ($platform): no figures: stopped after 300 s"
  elif ((status != 0)) || [[ -z $figures ]]; then
    echo "${words[0]} ($platform): no figures (exit status $status)"
  fi
done
exit 0
