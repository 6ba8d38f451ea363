#!/usr/bin/env bash
# scripts/run started from another folder: the host runs in that folder, so a relative --garage (or
# --plugin, --data) is read from there, and its data folder stays the repository's unless --data is
# given. Uses `scripts/run --dry-run`, which builds nothing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/player"
cd "$work/player"

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {  # expect NAME ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

out=$("$repo/scripts/run" --dry-run --garage my.json --tick-ms 4)
expect "folder" "$(sed -n 's/^folder: //p' <<<"$out")" "$work/player"
expect "command" "$(sed -n 's/^command: //p' <<<"$out")" \
  "$repo/build/run/liverydock-host --data $repo/data --garage my.json --tick-ms 4"

out=$("$repo/scripts/run" --dry-run --data saves --plugin ../lib/liverydock.so)
expect "command with --data" "$(sed -n 's/^command: //p' <<<"$out")" \
  "$repo/build/run/liverydock-host --data saves --plugin ../lib/liverydock.so"
echo "scripts/run resolves paths from the folder it was started in"
