#!/usr/bin/env bash
# scripts/check-thread-safety on small sources (thread_safety_check/): one that keeps the stop signal's
# lock rules passes, and each that breaks one fails and names the fault. BUILD_DIR is the build whose
# compile_commands.json gives the command line. Exits 77 (skipped) when clang++ is missing.
#
#   tests/scripts/check_thread_safety_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check_thread_safety_test.sh BUILD_DIR}" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=$repo/tests/scripts/thread_safety_check
command -v clang++ >/dev/null || { echo "skipped: no clang++"; exit 77; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail() { echo "FAIL $*" >&2; exit 1; }

# Each row: the source, the exit status expected, and a line of clang's that must be in the output.
while IFS='|' read -r source expected_status expected_line; do
  status=0
  "$repo/scripts/check-thread-safety" --build "$build" "$fixtures/$source" >"$log" 2>&1 || status=$?
  [ "$status" = "$expected_status" ] || { cat "$log" >&2; fail "$source: exit status $status, expected $expected_status"; }
  grep -qF -- "$expected_line" "$log" || { cat "$log" >&2; fail "$source: no line '$expected_line'"; }
  echo "ok   $source"
done <<'CASES'
keeps_lock_rules.cc|0|1 sources keep their lock rules
writes_unlocked.cc|1|writing variable 'stopped' requires holding mutex 'signal.mutex' exclusively [-Werror,-Wthread-safety-analysis]
locks_as_std_mutex.cc|1|reading variable 'stopped' requires holding mutex 'signal.mutex' [-Werror,-Wthread-safety-analysis]
reads_after_unlock.cc|1|reading variable 'stopped' requires holding mutex 'signal.mutex' [-Werror,-Wthread-safety-analysis]
calls_unlocked.cc|1|calling function 'stopped_locked' requires holding mutex 'signal.mutex' exclusively [-Werror,-Wthread-safety-analysis]
CASES
