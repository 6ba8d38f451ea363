# shellcheck shell=bash
# The loopback benchmarks' peers, sourced by bench/loopback-compare.sh and
# bench/syscalls-per-request.sh: the status document, a free port, and nginx (one worker process, no
# keep-alive) serving the status document on one, as our status_server does.

# The status document our status_server answers, with the version read from its one place, the
# project() line of the top CMakeLists.txt.
status_document() {
  local version
  version=$(sed -nE 's/^project\(liverydock VERSION ([0-9]+) .*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
  [[ -n $version ]] || { echo "status-peers: no version in CMakeLists.txt's project()" >&2; return 1; }
  echo '{"plugin":"liverydock","version":'"$version"'}'
}

# A port on 127.0.0.1 that nothing answers on.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 20000))
    if ! (exec 9<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "$(basename "$0"): no free port found" >&2
  exit 1
}

# start_nginx DIR PORT BODY: starts nginx in the background with its files under DIR, answering
# GET /status on 127.0.0.1:PORT with BODY and everything else 404; sets nginx_pid (the master).
start_nginx() {
  local dir=$1 port=$2 body=$3 user_line="" nginx_bin
  nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
  mkdir -p "$dir/logs"
  if [[ $(id -u) == 0 ]]; then user_line="user root;"; fi
  cat >"$dir/nginx.conf" <<EOF
daemon off;
master_process on;
worker_processes 1;
$user_line
pid $dir/nginx.pid;
error_log $dir/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
  client_body_temp_path $dir/body;
  proxy_temp_path $dir/proxy;
  fastcgi_temp_path $dir/fastcgi;
  uwsgi_temp_path $dir/uwsgi;
  scgi_temp_path $dir/scgi;
  server {
    listen 127.0.0.1:$port;
    location = /status {
      default_type application/json;
      return 200 '$body';
    }
    location / { return 404; }
  }
}
EOF
  "$nginx_bin" -p "$dir" -c "$dir/nginx.conf" -e "$dir/logs/error.log" &
  # shellcheck disable=SC2034 # read by the scripts that source this file
  nginx_pid=$!
}

# The worker process of the nginx started by start_nginx.
nginx_worker_of() {
  cat "/proc/$1/task/$1/children"
}
