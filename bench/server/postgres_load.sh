#!/usr/bin/env bash
# The save server's load figures on PostgreSQL beside SQLite: 64 clients,
# 20 KB copies, half of the requests uploads, against
#   SQLite in process (the load run's default), one server process on SQLite,
#   one server process on PostgreSQL, and two on the same PostgreSQL database.
# PostgreSQL is a throw-away cluster (tools/pg_scratch.sh) with fsync on, as a
# real one runs.
#
#   bench/server/postgres_load.sh [BUILD_DIR] [SECONDS] [RUNS]
# BUILD_DIR defaults to build-release (`make bench` builds it). Each figure is
# the median of RUNS runs (default 3); on PostgreSQL also a run paced at the
# goal's 5,000 requests per second, whose latency counts from when each
# request was due. SERVER_CPUS="0-3 4-7" pins each server
# process to its own cores (as if each had a machine), LOAD_CPUS="8-14" the
# load; unset, everything shares the machine. SERVER_THREADS sets each server's
# worker threads (default: its default).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
seconds=${2:-5}
runs=${3:-3}
load_exe=$build/bench/server/bench_server_load
server_exe=$build/app/server/mergecase-server
for exe in "$load_exe" "$server_exe"; do
  [ -x "$exe" ] || { echo "missing $exe: build it first (make bench)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/mc-load.XXXXXX")
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
  bash "$root/tools/pg_scratch.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

bash "$root/tools/pg_scratch.sh" start "$work/pg" >/dev/null
url=$(cat "$work/pg/url")
: >"$work/config.txt"
read -r -a server_cpus <<<"${SERVER_CPUS:-}"

# spawn CPUS COMMAND... &: runs COMMAND (on CPUS when given) in the background,
# the command itself taking the job's process, so $! is its and kill reaches it.
spawn() {
  local cpus=$1
  shift
  if [ -n "$cpus" ]; then exec taskset -c "$cpus" "$@"; else exec "$@"; fi
}

pin() {  # pin CPUS COMMAND...: runs COMMAND on CPUS when given
  local cpus=$1
  shift
  if [ -n "$cpus" ]; then taskset -c "$cpus" "$@"; else "$@"; fi
}

# start_servers COUNT DB: starts COUNT server processes on DB; their
# addresses go to $targets.
start_servers() {
  local count=$1 db=$2 i
  targets=()
  for ((i = 0; i < count; ++i)); do
    local out=$work/server$i.out
    : >"$out"
    spawn "${server_cpus[$i]:-}" "$server_exe" --listen 127.0.0.1:0 --db "$db" \
      --config "$work/config.txt" ${SERVER_THREADS:+--threads "$SERVER_THREADS"} >"$out" 2>/dev/null &
    servers+=($!)
    until grep -q "listening on" "$out"; do sleep 0.05; done
    targets+=(--target "$(sed 's/listening on //' "$out")")
  done
}

stop_servers() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
  servers=()
}

# measure LABEL ARGS...: RUNS load runs, the median run's lines.
measure() {
  local label=$1
  shift
  local i
  for ((i = 0; i < runs; ++i)); do
    pin "${LOAD_CPUS:-}" "$load_exe" --seconds "$seconds" "$@" >"$work/run$i.txt"
  done
  local median
  median=$(for ((i = 0; i < runs; ++i)); do
    echo "$(grep -o 'throughput: [0-9]*' "$work/run$i.txt" | grep -o '[0-9]*') $i"
  done | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { print $2 }')
  echo "== $label (median of $runs)"
  grep -E "^(requests|throughput|latency)" "$work/run$median.txt"
}

measure "SQLite, in process" --storage sqlite

rm -f "$work/saves.db"*
start_servers 1 "$work/saves.db"
measure "SQLite, one server process" "${targets[@]}"
stop_servers

start_servers 1 "$url"
measure "PostgreSQL, one server process" "${targets[@]}"
measure "PostgreSQL, one server process, paced at 5000 requests/s" --rate 5000 "${targets[@]}"
stop_servers

start_servers 2 "$url"
measure "PostgreSQL, two server processes" "${targets[@]}"
measure "PostgreSQL, two server processes, paced at 5000 requests/s" --rate 5000 "${targets[@]}"
stop_servers
