#!/usr/bin/env bash
# Refreshes the gallery's reference pictures (tools/gallery/references) from the views as they
# draw now, after a change of look that is meant: the gallery test compares every picture with
# its reference and fails on a difference. Review the changed files before committing them.
#   bash scripts/gallery-references.sh            every view
#   bash scripts/gallery-references.sh ledger     the views whose name contains "ledger"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
HALVO_LINUX_TARGETS=halvo_gallery bash scripts/build.sh linux
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Four processes side by side, as the test runs them (each mostly waits for animations).
pids=()
for shard in 1 2 3 4; do
  QT_QPA_PLATFORM=offscreen build/linux/out/halvo_gallery --shard "$shard/4" \
    --references tools/gallery/references --update "$out" ${1:+"$1"} &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
git status --short tools/gallery/references
exit $status
