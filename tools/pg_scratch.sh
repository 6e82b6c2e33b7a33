#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and the benchmarks, in a fresh
# temporary folder, listening on a free loopback port only.
#
#   tools/pg_scratch.sh start STATE [--no-fsync] [--tuned]  initdb and start it;
#        writes STATE/url (a connection URL with a random password, mode 600)
#        and STATE/data (the cluster's folder)
#   tools/pg_scratch.sh down STATE                stop it, keeping its data
#   tools/pg_scratch.sh up STATE                  start it again on its port
#   tools/pg_scratch.sh stop STATE                stop it and remove its folder
#
# PostgreSQL refuses to run as root: run as root, the cluster belongs to the
# user "postgres" (made by Debian's package), or else to "nobody".
# When the cluster cannot start, STATE/reason says why in one line and the
# exit code is 1. --no-fsync is for tests only: a crash of the machine may
# lose what the cluster acknowledged. --tuned (the benchmarks) gives the
# cluster what an operator gives a database that takes a stream of uploads
# (README, "The operator's view"): checkpoints by time rather than by WAL
# volume, WAL files kept for reuse, compressed full-page images, room in
# memory; and, as a cluster that has been running has, WAL files to reuse
# from the start (a fresh one writes every new WAL file full of zeros first,
# which stalls the disk's flushes for tens of milliseconds under load).
set -uo pipefail

command=${1:-}
state=${2:-}
if [ -z "$command" ] || [ -z "$state" ]; then
  echo "usage: $0 start|down|up|stop STATE_DIR [--no-fsync] [--tuned]" >&2
  exit 2
fi
mkdir -p "$state"

fail() {
  echo "$*" >"$state/reason"
  echo "pg_scratch: $*" >&2
  exit 1
}

bindir=${PG_BINDIR:-}
if [ -n "$bindir" ] && [ ! -x "$bindir/initdb" ]; then
  bindir=""
elif [ -z "$bindir" ]; then
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
      bindir=$dir
      break
    fi
  done
fi

as_owner=()
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  if id postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
  as_owner=(runuser -u "$owner" --)
fi

pg_ctl() {
  "${as_owner[@]}" "$bindir/pg_ctl" "$@"
}

data_of() {
  [ -f "$state/data" ] && cat "$state/data"
}

stop_cluster() {
  local data
  data=$(data_of) || return 0
  if [ -n "$bindir" ] && [ -f "$data/postmaster.pid" ]; then
    pg_ctl -D "$data" -m fast -w -t 30 stop >/dev/null 2>&1 ||
      pg_ctl -D "$data" -m immediate -w -t 30 stop >/dev/null 2>&1
  fi
}

# Starts the cluster in $1 on the port in its configuration; 0 when it runs.
start_cluster() {
  pg_ctl -D "$1" -l "$1/../server.log" -w -t 60 start >/dev/null 2>&1
}

case "$command" in
  start)
    stop_cluster
    old=$(data_of) && rm -rf "$(dirname "$old")"
    rm -f "$state/url" "$state/data" "$state/reason"
    [ -n "$bindir" ] || fail "PostgreSQL is not installed: no initdb under ${PG_BINDIR:-/usr/lib/postgresql/*/bin} (tools/setup.sh installs it)"
    if [ ${#as_owner[@]} -gt 0 ] && ! command -v runuser >/dev/null; then
      fail "running as root, and runuser is missing to start PostgreSQL as $owner"
    fi
    # As root, under /tmp: the cluster's owner must reach the folder, and
    # root's own TMPDIR may be closed to it.
    tmp=${TMPDIR:-/tmp}
    [ ${#as_owner[@]} -gt 0 ] && tmp=/tmp
    top=$(mktemp -d "$tmp/mc-pg.XXXXXX") || fail "cannot make a temporary folder"
    chmod 755 "$top"
    password=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' | head -c 32)
    echo "$password" >"$top/password"
    [ ${#as_owner[@]} -gt 0 ] && chown -R "$owner" "$top"
    if ! "${as_owner[@]}" "$bindir/initdb" -D "$top/data" -U mc --pwfile="$top/password" \
        --auth=scram-sha-256 -E UTF8 --locale=C --no-sync >"$top/initdb.log" 2>&1; then
      fail "initdb failed: $(tail -n 1 "$top/initdb.log")"
    fi
    rm -f "$top/password"
    echo "$top/data" >"$state/data"
    nofsync=0
    tuned=0
    for flag in "${@:3}"; do
      case "$flag" in
        --no-fsync) nofsync=1 ;;
        --tuned) tuned=1 ;;
        *) fail "unknown option $flag" ;;
      esac
    done
    major=$("$bindir/postgres" --version | sed -E 's/[^0-9]*([0-9]+).*/\1/')
    {
      echo "listen_addresses = '127.0.0.1'"
      echo "unix_socket_directories = ''"
      echo "max_connections = 400"
      echo "logging_collector = off"
      if [ "$nofsync" = 1 ]; then echo "fsync = off"; fi
      if [ "$tuned" = 1 ]; then
        echo "shared_buffers = 1GB"
        echo "wal_buffers = 64MB"
        echo "max_wal_size = 16GB"
        echo "min_wal_size = 2GB"
        echo "checkpoint_timeout = 30min"
        if [ "${major:-0}" -ge 15 ]; then echo "wal_compression = lz4"; else echo "wal_compression = on"; fi
      fi
    } >>"$top/data/postgresql.conf"
    started=0
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
      port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
      echo "port = $port" >>"$top/data/postgresql.conf"
      if start_cluster "$top/data"; then
        started=1
        break
      fi
      # Anything but a taken port is not worth another try.
      grep -q "could not bind\|Address already in use" "$top/server.log" 2>/dev/null || break
    done
    if [ "$started" -ne 1 ]; then
      fail "PostgreSQL did not start: $(grep -m1 -E 'FATAL|ERROR|could not' "$top/server.log" 2>/dev/null || echo 'see '"$top"'/server.log')"
    fi
    (umask 077 && echo "postgresql://mc:$password@127.0.0.1:$port/postgres" >"$state/url")
    if [ "$tuned" = 1 ]; then
      # About 2 GB of WAL, then a checkpoint: its files are kept for reuse.
      PGCONNECT_TIMEOUT=10 psql -q -X "$(cat "$state/url")" -c \
        "CREATE TABLE mc_warm AS SELECT g, repeat('w', 900) AS pad FROM generate_series(1, 2000000) g" \
        -c "DROP TABLE mc_warm" -c "CHECKPOINT" >/dev/null 2>"$top/warm.log" || {
        stop_cluster
        fail "cannot prepare the cluster's WAL files: $(tail -n 1 "$top/warm.log")"
      }
    fi
    echo "pg_scratch: PostgreSQL on 127.0.0.1:$port in $top"
    ;;
  down)
    data=$(data_of) || fail "no cluster in $state"
    pg_ctl -D "$data" -m fast -w -t 30 stop >/dev/null 2>&1 || fail "cannot stop the cluster in $data"
    ;;
  up)
    data=$(data_of) || fail "no cluster in $state"
    start_cluster "$data" || fail "cannot start the cluster in $data again"
    ;;
  stop)
    stop_cluster
    old=$(data_of) && rm -rf "$(dirname "$old")"
    rm -f "$state/url" "$state/data"
    ;;
  *)
    echo "usage: $0 start|down|up|stop STATE_DIR [--no-fsync] [--tuned]" >&2
    exit 2
    ;;
esac
exit 0
