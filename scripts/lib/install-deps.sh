#!/usr/bin/env bash
# Installs the Debian packages one of the two commands needs, only those that are missing, after naming
# them in one line. Debian 12 or a derivative; apt-get runs through sudo unless this runs as root.
#
#   scripts/lib/install-deps.sh run|quick|release|test [--list]
#
#   run     building and running the development host and the page: cmake, ninja, g++, nlohmann-json, node
#   quick   run, and GoogleTest, clang (scripts/check's lock rules), clang-format, clang-tidy, npm,
#           Python and curl (scripts/test --quick; scripts/check)
#   release run, and MinGW-w64 and Wine (the Windows build; scripts/release)
#   test    quick, and clang's runtime libraries, Google Benchmark, MinGW-w64, Wine, Chromium, Firefox ESR,
#           and LLVM's tools
#           (llvm-nm and llvm-undname read the host SDK's import library for scripts/check-host-sdk)
#   --list  print the missing packages, one line, and install nothing
set -euo pipefail
set_name=${1:?usage: install-deps.sh run|quick|release|test [--list]}
list_only=0
[ "${2:-}" = "--list" ] && list_only=1

run_packages=(cmake ninja-build g++ nlohmann-json3-dev nodejs)
quick_packages=(googletest libgtest-dev clang clang-format clang-tidy npm python3 curl)
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64)
test_packages=(libclang-rt-14-dev libbenchmark-dev chromium firefox-esr llvm python3-matplotlib)
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  quick) packages=("${run_packages[@]}" "${quick_packages[@]}") ;;
  release) packages=("${run_packages[@]}" "${windows_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${quick_packages[@]}" "${windows_packages[@]}" "${test_packages[@]}") ;;
  *) echo "install-deps.sh: unknown set $set_name (run, quick, release or test)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  # Node.js and npm may come from outside Debian's packages: a node or npm on the PATH will do.
  if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "$list_only" = 1 ]; then
  echo "${missing[*]+"${missing[*]}"}"
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
if ! command -v apt-get >/dev/null; then
  echo "missing: ${missing[*]} (Debian package names); this script installs them with apt-get on Debian 12 or a derivative; install them yourself elsewhere" >&2
  exit 1
fi
echo "missing: ${missing[*]}; installing them with ${sudo_cmd[*]+"${sudo_cmd[*]} "}apt-get" >&2
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
