#!/usr/bin/env bash
# The mixed load on one server process over PostgreSQL (64 clients, 20 KB
# copies, half uploads; fsync and synchronous commit on), for this build's
# server and, in turns with it, another server program (an older build), on
# one throw-away cluster with an operator's settings (tools/pg_scratch.sh
# --tuned), its table dropped and a checkpoint taken before every run;
# prints every run and the ratio of each pair.
#
#   bench/server/group_commit.sh [BUILD_DIR] [OTHER_SERVER_EXE] [SECONDS] [RUNS]
# BUILD_DIR defaults to build-release (`make bench`). Without OTHER_SERVER_EXE
# only this build runs. SERVER_CPUS (default "0-3"), LOAD_CPUS ("4-7") and
# PG_CPUS ("8-13") pin the three apart; SERVER_ARGS are added to this build's
# server, OTHER_ARGS to the other.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
other=${2:-}
seconds=${3:-8}
runs=${4:-3}
load_exe=$build/bench/server/bench_server_load
this=$build/app/server/mergecase-server
for exe in "$load_exe" "$this" ${other:+"$other"}; do
  [ -x "$exe" ] || { echo "missing $exe: build it first (make bench)" >&2; exit 1; }
done
command -v psql >/dev/null || { echo "missing psql: run tools/setup.sh" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/mc-group.XXXXXX")
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  bash "$root/tools/pg_scratch.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
: >"$work/config.txt"

taskset -c "${PG_CPUS:-8-13}" bash "$root/tools/pg_scratch.sh" start "$work/pg" --tuned >/dev/null ||
  { echo "cannot start PostgreSQL: $(cat "$work/pg/reason" 2>/dev/null)" >&2; exit 1; }

# one SERVER_EXE ARGS: prints "RPS P99 ERRORS"
one() {
  psql -q -X "$(cat "$work/pg/url")" -c "SET client_min_messages = warning" -c "DROP TABLE IF EXISTS saves" \
    -c "CHECKPOINT" >/dev/null
  : >"$work/out"
  # shellcheck disable=SC2086
  taskset -c "${SERVER_CPUS:-0-3}" "$1" --listen 127.0.0.1:0 --db "$(cat "$work/pg/url")" \
    --config "$work/config.txt" $2 >"$work/out" 2>"$work/err" &
  pid=$!
  until grep -q "listening on" "$work/out"; do
    kill -0 "$pid" 2>/dev/null || { echo "the server did not start:" >&2; cat "$work/err" >&2; exit 1; }
    sleep 0.05
  done
  taskset -c "${LOAD_CPUS:-4-7}" "$load_exe" --target "$(sed 's/listening on //' "$work/out")" \
    --seconds "$seconds" >"$work/load" || true
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  local rps p99 errors kinds
  rps=$(awk '/^throughput:/ { print $2 }' "$work/load")
  p99=$(awk '/^latency ms:/ { for (i = 1; i <= NF; ++i) if ($i == "p99") { v = $(i + 1); sub(",", "", v); print v } }' "$work/load")
  errors=$(awk '/^requests:/ { print $NF }' "$work/load")
  kinds=$(awk '/^by kind/ { sub("by kind, ms: ", ""); gsub(" ", "_"); print }' "$work/load")
  echo "$rps $p99 $errors $kinds"
}

echo "== 64 clients, 20 KB copies, 50 % uploads, one server process on PostgreSQL, ${seconds} s a run"
echo "   server on cores ${SERVER_CPUS:-0-3}, load on ${LOAD_CPUS:-4-7}, PostgreSQL on ${PG_CPUS:-8-13}"
for ((i = 1; i <= runs; ++i)); do
  read -r rps p99 errors kinds < <(one "$this" "${SERVER_ARGS:-}")
  line="run $i: this build $rps requests/s, p99 $p99 ms (${kinds//_/ }), $errors errors"
  if [ -n "$other" ]; then
    read -r orps op99 oerrors okinds < <(one "$other" "${OTHER_ARGS:-}")
    line="$line; other $orps requests/s, p99 $op99 ms (${okinds//_/ }), $oerrors errors; ratio $(awk -v a="$rps" -v b="$orps" 'BEGIN { printf "%.2f", a / b }')"
  fi
  echo "$line"
done
