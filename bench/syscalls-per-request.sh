#!/usr/bin/env bash
# System calls per isolated request: strace -f -c on our status_server and on nginx (one worker, no
# keep-alive) while curl sends N GET /status one after another, each on a new connection. Prints each
# server's calls by name, divided by N. Reports figures only; never fails on them.
#
# usage: bench/syscalls-per-request.sh [BUILD_DIR] [N]   (default build/release, 1000; status_server
#        must be built, as for bench/loopback-compare.sh)
# Installs strace, nginx-light and curl with apt-get when missing. Stops only what it started.
set -euo pipefail

build_dir=${1:-build/release}
requests=${2:-1000}
status_server=$build_dir/status_server
origin='http://localhost:8080'

if [[ ! -x $status_server ]]; then
  echo "syscalls-per-request: $status_server not found; build the status_server target first" >&2
  exit 2
fi
for tool in strace:strace nginx:nginx-light curl:curl; do
  if ! command -v "${tool%%:*}" >/dev/null && [[ ! -x /usr/sbin/${tool%%:*} ]]; then
    apt-get install -y "${tool##*:}" >/dev/null
  fi
done
# shellcheck source=bench/lib/status-peers.sh
source "$(dirname "$0")/lib/status-peers.sh"
body=$(status_document)

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  exec 3>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_ready() {
  for _ in $(seq 1 50); do
    if curl -s --max-time 1 -o /dev/null -H "Origin: $origin" "http://127.0.0.1:$1/status"; then return; fi
    sleep 0.1
  done
  echo "syscalls-per-request: nothing answers on port $1" >&2
  exit 1
}

# count NAME PORT PID: N requests under strace -c of PID (all its threads), then the per-request table.
count() {
  local name=$1 port=$2 pid=$3
  strace -f -c -o "$work/$name.strace" -p "$pid" 2>/dev/null &
  local strace_pid=$!
  sleep 1
  for _ in $(seq 1 "$requests"); do
    curl -s -o /dev/null -H "Origin: $origin" "http://127.0.0.1:$port/status"
  done
  kill -INT "$strace_pid"
  wait "$strace_pid" 2>/dev/null || true
  echo "$name: system calls per request (over $requests requests)"
  awk -v n="$requests" '
    $1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" { name = $NF; calls = $4; total += calls
                                  printf "  %-16s %6.2f\n", name, calls / n }
    END { printf "  %-16s %6.2f\n", "total", total / n }' "$work/$name.strace"
}

ours_port=$(free_port)
mkfifo "$work/ours-stdin"
"$status_server" "$ours_port" <"$work/ours-stdin" 2>"$work/ours.log" &
pids+=($!)
ours_pid=$!
exec 3>"$work/ours-stdin"

nginx_port=$(free_port)
start_nginx "$work/nginx" "$nginx_port" "$body"
pids+=("$nginx_pid")

wait_ready "$ours_port"
wait_ready "$nginx_port"
nginx_worker=$(nginx_worker_of "$nginx_pid")

count ours "$ours_port" "$ours_pid"
count nginx "$nginx_port" "$nginx_worker"
