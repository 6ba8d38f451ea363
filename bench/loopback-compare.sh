#!/usr/bin/env bash
# Loopback load comparison: our status_server (one worker, one connection at a time) against nginx
# (one worker process, no keep-alive) serving the same 35-byte status document on 127.0.0.1.
# wrk runs against both, interleaved A B A B, at 1 and 16 connections, 10 s each, 3 rounds, with
# "Connection: close" (every request is a new connection, as browsers talk to the plugin).
# Prints the medians of requests per second, p50 latency and server CPU time per request, and the
# ratios ours/nginx. Reports figures only; never fails on them.
# One more row per server: p50 and p99 at -c1 while bench/silent_clients holds 32 connections open
# that send nothing (reopened whenever the server closes one), beside the same server unloaded.
#
# usage: bench/loopback-compare.sh [BUILD_DIR]   (default build/release; status_server must be built:
#        cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIVERYDOCK_BENCH=ON)
# Installs nginx-light and wrk with apt-get when missing. Stops only the processes it started.
set -euo pipefail

build_dir=${1:-build/release}
status_server=$build_dir/status_server
silent_clients=$build_dir/silent_clients
silent_count=32
duration=10
rounds=3
connection_counts=(1 16)
origin='http://localhost:8080'

for program in "$status_server" "$silent_clients"; do
  if [[ ! -x $program ]]; then
    echo "loopback-compare: $program not found; build the status_server and silent_clients targets first" >&2
    exit 2
  fi
done
for tool in nginx:nginx-light wrk:wrk curl:curl; do
  if ! command -v "${tool%%:*}" >/dev/null && [[ ! -x /usr/sbin/${tool%%:*} ]]; then
    apt-get install -y "${tool##*:}" >/dev/null
  fi
done
# shellcheck source=bench/lib/status-peers.sh
source "$(dirname "$0")/lib/status-peers.sh"
body=$(status_document)

work=$(mktemp -d)
ours_pid=""
nginx_pid=""
silent_pid=""
cleanup() {
  for pid in $ours_pid $nginx_pid $silent_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $ours_pid $nginx_pid $silent_pid; do
    wait "$pid" 2>/dev/null || true
  done
  exec 3>&- 2>/dev/null || true
  exec 4>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits until GET /status answers 200 with the 35-byte document.
wait_ready() {
  local port=$1 name=$2 answer
  for _ in $(seq 1 50); do
    answer=$(curl -s --max-time 1 -H "Origin: $origin" "http://127.0.0.1:$port/status" || true)
    if [[ $answer == "$body" ]]; then
      return
    fi
    sleep 0.1
  done
  echo "loopback-compare: $name on port $port did not answer GET /status with the status document" >&2
  exit 1
}

# utime + stime in clock ticks of the given processes (all their threads).
cpu_ticks() {
  local total=0 pid fields
  for pid in "$@"; do
    read -r -a fields < <(sed 's/^.*) //' "/proc/$pid/stat")
    # After "pid (comm) ", field 3 (state) is index 0, so utime (14) and stime (15) are 11 and 12.
    total=$((total + fields[11] + fields[12]))
  done
  echo "$total"
}

ours_port=$(free_port)
nginx_port=$(free_port)
while [[ $nginx_port == "$ours_port" ]]; do nginx_port=$(free_port); done

# Our server stops when this script's end closes its standard input, even if the script is killed.
mkfifo "$work/ours-stdin"
"$status_server" "$ours_port" <"$work/ours-stdin" 2>"$work/ours.log" &
ours_pid=$!
exec 3>"$work/ours-stdin"

start_nginx "$work/nginx" "$nginx_port" "$body"

wait_ready "$ours_port" status_server
wait_ready "$nginx_port" nginx
nginx_worker=$(nginx_worker_of "$nginx_pid")

# run_wrk NAME PORT CONNECTIONS PIDS...: one measurement, appended to $work/results as
# "name connections requests_per_second p50_us p99_us cpu_us_per_request errors".
run_wrk() {
  local name=$1 port=$2 connections=$3
  shift 3
  local before after output rps p50 p99 requests errors
  before=$(cpu_ticks "$@")
  output=$(timeout $((duration + 20)) wrk -t1 -c"$connections" -d"${duration}s" --latency \
    -H 'Connection: close' -H "Host: 127.0.0.1:$port" -H "Origin: $origin" \
    "http://127.0.0.1:$port/status")
  after=$(cpu_ticks "$@")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$output")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$output" | to_us)
  p99=$(awk '$1 == "99%" {print $2}' <<<"$output" | to_us)
  requests=$(awk '/requests in/ {print $1}' <<<"$output")
  errors=$(grep -E 'Socket errors|Non-2xx' <<<"$output" | tr -s ' ' | tr '\n' ';' || true)
  awk -v n="$name" -v c="$connections" -v r="$rps" -v p="$p50" -v q="$p99" -v req="$requests" \
    -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v e="${errors:-none}" \
    'BEGIN { printf "%s %s %s %s %s %.2f %s\n", n, c, r, p, q, (t / hz) * 1e6 / req, e }' \
    >>"$work/results"
  printf '  %-6s -c%-3s %10s req/s  p50 %8s us  p99 %9s us  errors: %s\n' "$name" "$connections" \
    "$rps" "$p50" "$p99" "${errors:-none}"
}

# run_wrk_beside_silent NAME PORT PIDS...: run_wrk at -c1 as "NAME+silent" while $silent_count
# silent connections are held open to PORT; they end when their standard input closes.
run_wrk_beside_silent() {
  local name=$1 port=$2
  shift 2
  rm -f "$work/silent-stdin"
  mkfifo "$work/silent-stdin"
  "$silent_clients" "$port" "$silent_count" <"$work/silent-stdin" 2>>"$work/silent.log" &
  silent_pid=$!
  exec 4>"$work/silent-stdin"
  sleep 1
  run_wrk "$name+silent" "$port" 1 "$@"
  exec 4>&-
  wait "$silent_pid" 2>/dev/null || true
  silent_pid=""
}

# wrk prints latencies as 123.45us, 1.23ms or 1.02s.
to_us() {
  awk '{ v = $1; if (v ~ /us$/) { sub(/us$/, "", v); print v }
         else if (v ~ /ms$/) { sub(/ms$/, "", v); print v * 1000 }
         else if (v ~ /s$/) { sub(/s$/, "", v); print v * 1000000 } }'
}

echo "status_server pid $ours_pid on $ours_port; nginx pids $nginx_pid $nginx_worker on $nginx_port"
echo "wrk: $duration s per run, $rounds rounds, interleaved ours / nginx"
: >"$work/results"
for round in $(seq 1 "$rounds"); do
  echo "round $round"
  for connections in "${connection_counts[@]}"; do
    run_wrk ours "$ours_port" "$connections" "$ours_pid"
    run_wrk nginx "$nginx_port" "$connections" "$nginx_pid" $nginx_worker
  done
  run_wrk_beside_silent ours "$ours_port" "$ours_pid"
  run_wrk_beside_silent nginx "$nginx_port" "$nginx_pid" $nginx_worker
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v n="$1" -v c="$2" -v k="$3" '$1 == n && $2 == c { print $k }' "$work/results" | median; }

echo
printf '%-5s %-34s %12s %12s %8s\n' conns "median of $rounds" ours nginx ours/nginx
for connections in "${connection_counts[@]}"; do
  for metric in "3:requests per second" "4:p50 latency (us)" "5:p99 latency (us)" "6:server CPU per request (us)"; do
    k=${metric%%:*}
    a=$(column_median ours "$connections" "$k")
    b=$(column_median nginx "$connections" "$k")
    awk -v c="-c$connections" -v m="${metric#*:}" -v a="$a" -v b="$b" \
      'BEGIN { printf "%-5s %-34s %12.2f %12.2f %8.2f\n", c, m, a, b, (b > 0 ? a / b : 0) }'
  done
done

echo
printf '%-5s %-34s %12s %12s %8s\n' conns "median of $rounds, $silent_count silent open" beside unloaded ratio
for name in ours nginx; do
  for metric in "4:p50 latency (us)" "5:p99 latency (us)"; do
    k=${metric%%:*}
    a=$(column_median "$name+silent" 1 "$k")
    b=$(column_median "$name" 1 "$k")
    awk -v c="-c1" -v m="$name ${metric#*:}" -v a="$a" -v b="$b" \
      'BEGIN { printf "%-5s %-34s %12.2f %12.2f %8.2f\n", c, m, a, b, (b > 0 ? a / b : 0) }'
  done
done
