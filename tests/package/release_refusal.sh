#!/usr/bin/env bash
# scripts/release refuses a plugin package for the default site host, or without one, or without the
# host's SDK: exit status 2, one line naming the setting to give, and nothing built or written to dist/.
#   release_refusal.sh SOURCE_DIR
set -euo pipefail
source=$1
sdk=$(mktemp -d)
trap 'rm -rf "$sdk"' EXIT
mkdir "$sdk/include" "$sdk/lib"
status=0
check() {  # check "<arguments>" "<text the one line must hold>"
  local output code=0
  read -ra args <<<"$1"
  output=$(cd "$source" && scripts/release "${args[@]/@SDK@/$sdk}" 2>&1) || code=$?
  if [ "$code" = 2 ] && [ "$(printf '%s\n' "$output" | wc -l)" = 1 ] && [[ "$output" == *"$2"* ]]; then
    echo "ok   scripts/release $1"
  else
    echo "FAIL scripts/release $1: status $code, output: $output"
    status=1
  fi
}
before=$(ls "$source/dist" 2>/dev/null | sort | tr '\n' ' ' || true)
check "--plugin --host-sdk @SDK@" "give --site-host HOST"
check "--plugin --host-sdk @SDK@ --site-host localhost:8080" "give --site-host HOST"
check "--plugin --site-host site.example" "give --host-sdk DIR"
check "--plugin --host-sdk /nonexistent --site-host site.example" "give --host-sdk DIR"
check "--plugin --host-sdk @SDK@ --site-host https://site.example" "--site-host takes a host name"
check "--devkit" "usage: scripts/release"
after=$(ls "$source/dist" 2>/dev/null | sort | tr '\n' ' ' || true)
[ "$before" = "$after" ] || { echo "FAIL dist/ changed: [$before] -> [$after]"; status=1; }
exit $status
