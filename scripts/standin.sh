#!/usr/bin/env bash
# Starts the local stand-in of the service for development, building it first when needed, and
# prints the account to sign in with. Point the program at it with the address it prints:
#   HALVO_API_BASE=http://127.0.0.1:8787 build/linux/out/halvo_desk
#
#   scripts/standin.sh                 start it (port HALVO_STANDIN_PORT, default 8787)
#   scripts/standin.sh qr <state>      move the newest QR sign-in to scanned, confirmed or expired
#
# Its data and request log stay in build/standin/ (or the folder HALVO_STANDIN_DATA names) between
# runs; delete that folder to start afresh. A second stand-in beside the first needs both another
# port and another folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

port=${HALVO_STANDIN_PORT:-8787}

if [[ "${1:-}" == qr ]]; then
  state=${2:-}
  case $state in
    scanned | confirmed | expired) ;;
    *) echo "usage: scripts/standin.sh qr scanned|confirmed|expired" >&2; exit 2 ;;
  esac
  exec curl -sS -X POST -H 'Content-Type: application/json' \
    --data "{\"status\":\"$state\"}" "http://127.0.0.1:$port/_standin/wx_login/advance"
fi

program=build/linux/out/standin_service
if [[ ! -f build/linux/build.ninja ]]; then
  bash scripts/deps.sh
  cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE="${HALVO_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build build/linux -j "${HALVO_JOBS:-4}" --target standin_service

data=${HALVO_STANDIN_DATA:-$root/build/standin}
mkdir -p "$data"
echo "standin: point the program at it with HALVO_API_BASE=http://127.0.0.1:$port"
exec "$program" --port "$port" --data "$data/standin.sqlite" --log "$data/requests.jsonl" "$@"
