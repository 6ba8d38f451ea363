#!/usr/bin/env bash
# The development kit as a site developer on Windows uses it: unpacked into an empty folder, the host
# started there under Wine with nothing else on its path (WINEPATH empty, a Wine prefix of its own),
# then GET /status and GET /presets as the companion page sends them, and `quit`; and the page served
# from the kit's site folder as its README says (python -m http.server 8080 --bind 127.0.0.1). Runs in a network
# namespace of its own, as the host's port 45163 is fixed; the Wine server, which owns the sockets,
# starts inside it too.
#   devkit_under_wine.sh ZIP VERSION SOURCE_DIR
set -euo pipefail
if [ -z "${LIVERYDOCK_NETNS:-}" ]; then
  userns=()
  [ "$(id -u)" = 0 ] || userns=(-r)
  exec unshare "${userns[@]}" -n env LIVERYDOCK_NETNS=1 bash "$0" "$@"
fi
ip link set lo up
trap "" PIPE  # a host that has ended must not end this script when told to quit
zip=$(realpath "$1") version=$2 source=$3
wine=$(command -v wine64 || command -v wine)
fail() { echo "FAIL: $*" >&2; [ -f "$work/stderr" ] && sed 's/^/host stderr: /' "$work/stderr" >&2; exit 1; }

work=$(dirname "$zip")/devkit-run
export WINEPREFIX=$(dirname "$zip")/wineprefix-devkit WINEDEBUG=-all,err+module WINEPATH=
rm -rf "$work"
mkdir -p "$work/kit"
"$source/scripts/lib/wine-prefix.sh" "$WINEPREFIX"
(cd "$work/kit" && cmake -E tar xf "$zip")
kit=$(echo "$work"/kit/*/)
[ -f "$kit/liverydock-host.exe" ] || fail "no liverydock-host.exe at the top of the unpacked kit"

mkfifo "$work/stdin"
(cd "$kit" && exec "$wine" ./liverydock-host.exe <"$work/stdin" >"$work/stdout" 2>"$work/stderr") &
host_pid=$!
exec 3>"$work/stdin"
page_pid=""
stop_host() {
  [ -z "$page_pid" ] || kill "$page_pid" 2>/dev/null || true
  echo quit >&3 2>/dev/null || true
  exec 3>&-
  for _ in $(seq 1 100); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$host_pid" 2>/dev/null; then
    kill "$host_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true  # this test's own prefix
  fi
  wineserver -w 2>/dev/null || true
}
trap stop_host EXIT

origin='Origin: http://127.0.0.1:8080'
status=""
for _ in $(seq 1 600); do
  status=$(curl -s -m 2 -H "$origin" http://127.0.0.1:45163/status) && break
  kill -0 "$host_pid" 2>/dev/null || fail "the host ended before it answered"
  sleep 0.1
done
echo "GET /status: $status"
[ "$status" = "{\"plugin\":\"liverydock\",\"version\":$version}" ] || fail "GET /status answered: $status"

presets=$(curl -s -m 10 -H "$origin" -w '\n%{http_code}' http://127.0.0.1:45163/presets)
code=${presets##*$'\n'}
body=${presets%$'\n'*}
echo "GET /presets: $code ${body:0:80}"
[ "$code" = 200 ] || fail "GET /presets answered $code: $body"
echo "$body" | grep -q '^{"presets":\[{"name":"Night run"' || fail "GET /presets is not the sample garage: ${body:0:200}"

(cd "$kit/site" && exec python3 -m http.server 8080 --bind 127.0.0.1 >/dev/null 2>&1) &
page_pid=$!
page=""
for _ in $(seq 1 100); do
  page=$(curl -s -m 2 http://127.0.0.1:8080/bakkesmod/) && break
  sleep 0.1
done
echo "$page" | grep -q '<script type="module" src="app.js"' ||
  fail "the kit's site folder does not serve /bakkesmod/: ${page:0:200}"
# A module script runs only when it is served with a JavaScript type.
script_type=$(curl -s -m 2 -o /dev/null -w '%{content_type}' http://127.0.0.1:8080/bakkesmod/app.js)
case "$script_type" in
  *javascript*) ;;
  *) fail "the page's app.js is served as '$script_type', which a browser will not run as a module" ;;
esac
echo "GET http://127.0.0.1:8080/bakkesmod/: the companion page"

stop_host
trap - EXIT
grep -qF "Liverydock: ready. Open localhost:8080/bakkesmod and press Connect." "$work/stdout" ||
  fail "no ready line naming localhost:8080: $(cat "$work/stdout")"
echo "devkit: the host started from the unpacked kit under Wine and served /status and /presets"
