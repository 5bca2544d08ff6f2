#!/usr/bin/env bash
# Runs the packer as a user would: a folder in, a setup program out; wrong input refused.
set -u
packer=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "packer-cli-test: $*" >&2; exit 1; }

mkdir -p "$work/app/data"
printf 'MZ-stub' >"$work/stub.exe"
printf 'MZ-host' >"$work/app/禾沃笺匣.exe"
printf 'module' >"$work/app/data/app"

"$packer" --stub "$work/stub.exe" --from "$work/app" --out "$work/setup.exe" || fail "good folder refused"
[[ $(head -c 7 "$work/setup.exe") == MZ-stub ]] || fail "image not first"
[[ $(tail -c 24 "$work/setup.exe" | head -c 8) == HVPKEND1 ]] || fail "no trailer at the end"
offset=$(tail -c 16 "$work/setup.exe" | head -c 8 | od -An -tu8 | tr -d ' ')
[[ $offset == 7 ]] || fail "payload offset $offset, expected 7"
grep -q "Uninstall.exe" "$work/setup.exe" || fail "no uninstaller packed"

"$packer" >/dev/null 2>&1
[[ $? == 2 ]] || fail "missing arguments not reported as usage"
rm "$work/app/禾沃笺匣.exe"
"$packer" --stub "$work/stub.exe" --from "$work/app" --out "$work/bad.exe" 2>"$work/err"
[[ $? == 1 ]] || fail "a folder without the host program was packed"
grep -q "禾沃笺匣.exe" "$work/err" || fail "the error does not name the host program"
[[ ! -e "$work/bad.exe" ]] || fail "a setup program was left behind"
echo "packer-cli-test: ok"
