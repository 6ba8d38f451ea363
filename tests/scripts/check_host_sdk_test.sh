#!/usr/bin/env bash
# scripts/check-host-sdk against a host SDK folder (DIR, never changed): the small plugin source in
# host_sdk_check/ passes, and each copy of the SDK below, with one declaration changed in its headers,
# fails and names the cause. Run by scripts/test when LIVERYDOCK_HOST_SDK_DIR is set.
#
#   tests/scripts/check_host_sdk_test.sh DIR
set -euo pipefail
sdk=$(cd "${1:?usage: check_host_sdk_test.sh DIR}" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=$repo/tests/scripts/host_sdk_check
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL $*" >&2; exit 1; }
check() {  # check NAME SDK SOURCE EXPECTED_STATUS EXPECTED_LINE
  local status=0
  "$repo/scripts/check-host-sdk" "$2" "$fixtures/$3" >"$work/$1.log" 2>&1 || status=$?
  [ "$status" = "$4" ] || { cat "$work/$1.log" >&2; fail "$1: exit status $status, expected $4"; }
  grep -qF -- "$5" "$work/$1.log" || { cat "$work/$1.log" >&2; fail "$1: no line '$5'"; }
  echo "ok   $1"
}

check real-sdk "$sdk" calls_sdk.cc 0 "0 missing"

# Each row: a copy of the SDK with one sed edit of one header (under include/bakkesmod/wrappers/),
# the source checked, and the line that names the fault.
while IFS='|' read -r name header edit source expected; do
  copy=$work/sdk-$name
  mkdir -p "$copy/lib"
  cp -R "$sdk/include" "$copy/include"
  ln -s "$sdk/lib/pluginsdk.lib" "$copy/lib/pluginsdk.lib"
  sed -E -i "$edit" "$copy/include/bakkesmod/wrappers/$header"
  cmp -s "$sdk/include/bakkesmod/wrappers/$header" "$copy/include/bakkesmod/wrappers/$header" &&
    fail "$name: the edit '$edit' changed nothing in $header"
  check "$name" "$copy" "$source" 1 "$expected"
done <<'CASES'
getter-made-const|items/LoadoutWrapper.h|s/\bGetLoadout\(\);/GetLoadout() const;/|calls_sdk.cc|MISSING LoadoutWrapper::GetLoadout() const
argument-by-reference|cvarmanagerwrapper.h|s/\blog\(std::string text\);/log(const std::string\& text);/|calls_sdk.cc|MISSING CVarManagerWrapper::log(std::string const&)
function-not-exported|items/OnlineProductWrapper.h|s/\bGetInstanceIDV2\(\);/& int GetSerialCount();/|calls_added_function.cc|MISSING OnlineProductWrapper::GetSerialCount()
function-renamed|items/OnlineProductWrapper.h|s/\bGetInstanceIDV2\(\);/GetInstanceIDV3();/|calls_sdk.cc|FAILED tests/scripts/host_sdk_check/calls_sdk.cc: 1 errors
CASES

mkdir -p "$work/not-an-sdk/include" "$work/not-an-sdk/lib"
check not-an-sdk "$work/not-an-sdk" calls_sdk.cc 2 "it needs include/bakkesmod/plugin/bakkesmodplugin.h"

# A source that opens an items/ header first: cl cannot open the header it names from wrappers/.
check include-order "$sdk" includes_items_header_first.cc 1 \
  'includes_items_header_first.cc: cannot open "wrapperstructs.h" (cl: C1083): bakkesmod/wrappers/items/LoadoutSetWrapper.h:5, included from bakkesmod/wrappers/items/LoadoutSaveWrapper.h:4, included from tests/scripts/host_sdk_check/includes_items_header_first.cc:4'

# A std::size_t passed where the SDK takes an int: cl's C4267 at /W4, an error with /WX.
check narrowing "$sdk" passes_size_t_for_int.cc 1 'FAILED tests/scripts/host_sdk_check/passes_size_t_for_int.cc: 1 errors'
