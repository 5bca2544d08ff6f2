#!/usr/bin/env bash
# Runs a Windows test program under Wine (wine-run.sh) and, when it fails, says so with its exit
# code and time: a program Wine would not start, or one that faulted before its first line,
# otherwise leaves an empty output behind.
SECONDS=0
"$(dirname "$0")/wine-run.sh" "$@"
rc=$?
((rc == 0)) || echo "wine-test: $(basename "$1") ended with exit code $rc after ${SECONDS}s" >&2
exit "$rc"
