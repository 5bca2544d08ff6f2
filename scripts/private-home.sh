#!/usr/bin/env bash
# Runs a command with a home and XDG folders of its own, made empty for it and removed after it:
# no test or benchmark reads or writes the preferences, captures, caches or runtime files of
# whoever runs it (the program and Qt keep theirs under HOME and the XDG folders).
#
#   bash scripts/private-home.sh <command> [args...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/halvo-home.XXXXXX") || exit 1
mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/run"
chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run
# The command runs in the foreground (a background one would start with SIGINT ignored), and
# the folder goes after it.
"$@"
rc=$?
rm -rf "$home"
exit "$rc"
