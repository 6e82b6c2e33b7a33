#!/usr/bin/env bash
# Downloads of one 20 KB copy from the save server beside nginx serving the
# same bytes as a static file, both pinned to the same two cores, measured
# with wrk (64 connections) pinned to others, in turns; prints each pair of
# runs and the ratio server / nginx. The server runs on SQLite and on
# PostgreSQL (a throw-away cluster, tools/pg_scratch.sh).
#
#   bench/server/nginx_get.sh [BUILD_DIR] [SECONDS] [RUNS]
# BUILD_DIR defaults to build-release (`make bench`). SERVER_CPUS (default
# "0,1") are the two cores; LOAD_CPUS (default "2-5") wrk's; PG_CPUS
# (default "6-9") the database's; STORES (default "sqlite postgresql") which
# stores to run; SERVER_ARGS more options of the server (the default threads:
# one per core it may use). Needs nginx and wrk (tools/setup.sh bench, or make bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
seconds=${2:-5}
runs=${3:-3}
server_cpus=${SERVER_CPUS:-0,1}
load_cpus=${LOAD_CPUS:-2-5}
pg_cpus=${PG_CPUS:-6-9}
server_exe=$build/app/server/mergecase-server
for tool in nginx wrk taskset curl; do
  command -v $tool >/dev/null || { echo "missing $tool: run tools/setup.sh bench" >&2; exit 1; }
done
[ -x "$server_exe" ] || { echo "missing $server_exe: build it first (make bench)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mc-nginx.XXXXXX")
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  bash "$root/tools/pg_scratch.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
: >"$work/config.txt"

# The copy: a cloud copy of 20 KB as the game uploads it.
python3 - "$work/copy.txt" <<'PY'
import sys
text = "2.0\nVersion=!1\n"
line = 0
while len(text) < 20480:
    text += "Board%d=crate_1,bread_%d,!%d;coffee_2,empty\n" % (line, line % 7, line * 37 % 1000)
    line += 1
open(sys.argv[1], "w").write(text[:20479] + "\n")
PY

# nginx as a static file server tuned as one would: two workers, sendfile,
# open-file cache, no access log, long keep-alive.
port_nginx=$((20000 + RANDOM % 20000))
mkdir -p "$work/www" "$work/nginx"
cp "$work/copy.txt" "$work/www/copy.txt"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  keepalive_requests 1000000;
  keepalive_timeout 60;
  open_file_cache max=1000 inactive=60s;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  default_type text/plain;
  server {
    listen 127.0.0.1:$port_nginx;
    root $work/www;
  }
}
CONF
taskset -c "$server_cpus" nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
pids+=($!)
until curl -sf "http://127.0.0.1:$port_nginx/copy.txt" -o /dev/null; do sleep 0.05; done

rps() {  # rps URL: requests per second of one wrk run
  taskset -c "$load_cpus" wrk -t 4 -c 64 -d "${seconds}s" "$1" | awk '/^Requests\/sec/ { print int($2) }'
}

# compare LABEL DB: one server on DB beside nginx, RUNS pairs of runs.
compare() {
  local label=$1 db=$2
  local out=$work/server.out
  : >"$out"
  taskset -c "$server_cpus" "$server_exe" --listen 127.0.0.1:0 --db "$db" --config "$work/config.txt" \
    ${SERVER_ARGS:-} >"$out" 2>"$work/server.err" &
  local pid=$!
  pids+=("$pid")
  until grep -q "listening on" "$out"; do
    kill -0 "$pid" 2>/dev/null || { echo "the server did not start:" >&2; cat "$work/server.err" >&2; exit 1; }
    sleep 0.05
  done
  local address
  address=$(sed 's/listening on //' "$out")
  curl -sf --data-urlencode "name=bench-copy" --data-urlencode "data@$work/copy.txt" \
    "http://$address/vesperin/addScore.php" -o /dev/null
  local url="http://$address/vesperin/getScore.php?name=bench-copy"
  cmp -s <(curl -sf "$url") "$work/copy.txt" || { echo "the server does not return the copy" >&2; exit 1; }
  echo "== $label: server and nginx on cores $server_cpus, wrk on $load_cpus, 64 connections, ${seconds} s a run"
  local i
  for ((i = 1; i <= runs; ++i)); do
    local server nginx
    server=$(rps "$url")
    nginx=$(rps "http://127.0.0.1:$port_nginx/copy.txt")
    echo "run $i: server $server requests/s, nginx $nginx requests/s, ratio $(awk -v a="$server" -v b="$nginx" 'BEGIN { printf "%.2f", a / b }')"
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

for store in ${STORES:-sqlite postgresql}; do
  if [ "$store" = sqlite ]; then
    compare "SQLite" "$work/saves.db"
  else
    taskset -c "$pg_cpus" bash "$root/tools/pg_scratch.sh" start "$work/pg" >/dev/null
    compare "PostgreSQL" "$(cat "$work/pg/url")"
  fi
done
