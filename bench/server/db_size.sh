#!/usr/bin/env bash
# How large the PostgreSQL database stays under uploads: 40,000 uploads of
# 20 KB over 20 names, then 1,000,000 over 257 names, each on a fresh
# throw-away cluster (fsync on) behind one server process; the sizes 30 s
# after the last upload (pg_database_size, and the table with its TOAST and
# index), against the goals of 200 MB and 300 MB.
#
#   bench/server/db_size.sh [BUILD_DIR] [SERVER_EXE]
# BUILD_DIR defaults to build-release (`make bench`); SERVER_EXE (default:
# the build's) lets an older server be measured the same way. SERVER_CPUS,
# LOAD_CPUS and PG_CPUS pin the three (default: unpinned); SERVER_ARGS are
# more options of the server. SMALL_ONLY=1 skips the million.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
server_exe=${2:-$build/app/server/mergecase-server}
load_exe=$build/bench/server/bench_server_load
for exe in "$load_exe" "$server_exe"; do
  [ -x "$exe" ] || { echo "missing $exe: build it first (make bench)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/mc-size.XXXXXX")
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  bash "$root/tools/pg_scratch.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
: >"$work/config.txt"
# spawn CPUS COMMAND... &: runs COMMAND (on CPUS when given) in the background,
# the command itself taking the job's process, so $! is its and kill reaches it.
spawn() {
  local cpus=$1
  shift
  if [ -n "$cpus" ]; then exec taskset -c "$cpus" "$@"; else exec "$@"; fi
}

pin() {
  local cpus=$1
  shift
  if [ -n "$cpus" ]; then taskset -c "$cpus" "$@"; else "$@"; fi
}

# run UPLOADS NAMES GOAL_MB
run() {
  local uploads=$1 names=$2 goal=$3
  pin "${PG_CPUS:-}" bash "$root/tools/pg_scratch.sh" start "$work/pg" >/dev/null
  local url
  url=$(cat "$work/pg/url")
  : >"$work/out"
  # shellcheck disable=SC2086
  spawn "${SERVER_CPUS:-}" "$server_exe" --listen 127.0.0.1:0 --db "$url" --config "$work/config.txt" \
    ${SERVER_ARGS:-} >"$work/out" 2>"$work/err" &
  pid=$!
  until grep -q "listening on" "$work/out"; do
    kill -0 "$pid" 2>/dev/null || { echo "the server did not start:" >&2; cat "$work/err" >&2; exit 1; }
    sleep 0.05
  done
  local target
  target=$(sed 's/listening on //' "$work/out")
  echo "== $uploads uploads of 20 KB over $names names ($(basename "$(dirname "$(dirname "$server_exe")")")/$(basename "$server_exe"))"
  pin "${LOAD_CPUS:-}" "$load_exe" --target "$target" --upload-percent 100 --names "$names" \
    --requests "$uploads" | grep -E "^(requests|throughput)"
  sleep 30
  psql "$url" -qAt -F ' ' -c "SELECT pg_database_size(current_database()) / 1048576,
      pg_total_relation_size('saves') / 1048576, (SELECT count(*) FROM saves)" |
    awk -v goal="$goal" '{ printf "30 s later: database %d MB (goal < %d MB: %s), table saves %d MB for %d copies\n",
      $1, goal, ($1 < goal ? "met" : "NOT met"), $2, $3 }'
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  grep "group commits" "$work/err" || true
  bash "$root/tools/pg_scratch.sh" stop "$work/pg" >/dev/null
}

run 40000 20 200
[ -n "${SMALL_ONLY:-}" ] || run 1000000 257 300
