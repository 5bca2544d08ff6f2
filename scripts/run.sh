#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program. Without a display it
# runs on a private Xvfb display (useful only for screenshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

HALVO_SKIP_WINDOWS=${HALVO_SKIP_WINDOWS:-1} bash scripts/build.sh

program=build/linux/out/halvo_desk
if [[ ! -x $program ]]; then
  echo "run: $program is not built yet" >&2
  exit 1
fi
cd build/linux/out
if [[ -z "${DISPLAY:-}" ]]; then
  exec "$root/scripts/with-xvfb.sh" ./halvo_desk "$@"
fi
exec ./halvo_desk "$@"
