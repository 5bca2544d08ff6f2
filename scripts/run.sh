#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in of the service and then the desktop
# program against it, and prints the account to sign in with. With HALVO_API_BASE set, no
# stand-in is started and the program talks to that address (for example the real service).
# Without a display the program runs on a private Xvfb display (useful only for screenshots).
#
#   bash scripts/run.sh                                   # stand-in on 127.0.0.1:8787 + program
#   HALVO_API_BASE=https://api.halvo.space bash scripts/run.sh   # the real service
#   HALVO_STANDIN_PORT=8790 bash scripts/run.sh           # another port for the stand-in
#   HALVO_STANDIN_PORT=8790 HALVO_STANDIN_DATA=/tmp/second bash scripts/run.sh
#                                                         # a second copy beside the first
#
# It builds only what it runs (the program, its app module and the stand-in in build/linux);
# scripts/build.sh builds the trees with their tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

HALVO_LINUX_TARGETS="halvo_desk app standin_service" bash scripts/build.sh linux

program=build/linux/out/halvo_desk
if [[ ! -x $program ]]; then
  echo "run: $program is not built yet" >&2
  exit 1
fi

standin_pid=
stop_standin() {
  if [[ -n $standin_pid ]] && kill -0 "$standin_pid" 2>/dev/null; then
    kill -TERM "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
}
trap stop_standin EXIT

if [[ -z "${HALVO_API_BASE:-}" ]]; then
  port=${HALVO_STANDIN_PORT:-8787}
  standin=build/linux/out/standin_service
  if [[ ! -x $standin ]]; then
    echo "run: $standin is not built (HALVO_BUILD_TOOLS off?)" >&2
    exit 1
  fi
  data=${HALVO_STANDIN_DATA:-$root/build/standin}
  mkdir -p "$data"
  out=$data/run.out
  : >"$out"
  "$standin" --port "$port" --data "$data/standin.sqlite" --log "$data/requests.jsonl" >"$out" 2>&1 &
  standin_pid=$!
  # Wait for its first two lines: the address and the demo account.
  for _ in $(seq 1 100); do
    if grep -q '^standin: demo account' "$out"; then break; fi
    if ! kill -0 "$standin_pid" 2>/dev/null; then
      echo "run: the stand-in did not start:" >&2
      cat "$out" >&2
      exit 1
    fi
    sleep 0.1
  done
  address=$(sed -n 's/^standin: listening on \(http[^ ]*\).*/\1/p' "$out" | head -n1)
  if [[ -z $address ]]; then
    echo "run: the stand-in gave no address:" >&2
    cat "$out" >&2
    exit 1
  fi
  export HALVO_API_BASE=$address
  echo "run: local stand-in of the service at $address (log: $data/requests.jsonl)"
  sed -n 's/^standin: demo account \(.*\)/run: sign in with \1/p' "$out"
  echo "run: e-mail codes for registration appear in $out; the QR sign-in is confirmed with"
  echo "     HALVO_STANDIN_PORT=$port bash scripts/standin.sh qr confirmed"
else
  echo "run: using the service at $HALVO_API_BASE (no stand-in started)"
fi

cd build/linux/out
status=0
if [[ -z "${DISPLAY:-}" ]]; then
  "$root/scripts/with-xvfb.sh" ./halvo_desk "$@" || status=$?
else
  ./halvo_desk "$@" || status=$?
fi
exit "$status"
