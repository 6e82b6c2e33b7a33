#!/usr/bin/env bash
# tools/setup.sh against a fake apt whose lock another run holds: the set-up
# waits for the lock (within its bound), fails at once on any other apt
# error, and gives up with a clear message when the lock is never freed.
set -uo pipefail
SETUP=${1:?usage: setup_lock_test.sh path/to/setup.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# dpkg-query: every package is missing. sudo: runs its command.
cat > "$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
exit 1
SH
cat > "$work/bin/sudo" <<'SH'
#!/usr/bin/env bash
exec "$@"
SH
# apt-get: the lock is held for the first $LOCKED calls; $FAIL makes a call
# fail otherwise. Every call is logged.
cat > "$work/bin/apt-get" <<'SH'
#!/usr/bin/env bash
n=$(( $(cat "$APT_CALLS" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$APT_CALLS"
echo "$*" >> "$APT_LOG"
if (( n <= LOCKED )); then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
if [ -n "${FAIL:-}" ]; then
  echo "E: Unable to locate package nothing-here" >&2
  exit 100
fi
exit 0
SH
chmod +x "$work/bin/"*

failures=0
run() {  # name, expected status ("0" or "fail"), env...
  local name=$1 want=$2; shift 2
  rm -f "$work/calls" "$work/log"
  env PATH="$work/bin:$PATH" APT_CALLS="$work/calls" APT_LOG="$work/log" \
      MC_APT_LOCK_POLL=0.05 "$@" bash "$SETUP" >"$work/out" 2>&1
  local status=$?
  CALLS=$(cat "$work/calls" 2>/dev/null || echo 0)
  if [ "$want" = 0 ] && [ "$status" -ne 0 ]; then
    echo "FAIL $name: exit $status"; cat "$work/out"; failures=$((failures + 1)); return 1
  fi
  if [ "$want" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAIL $name: succeeded"; cat "$work/out"; failures=$((failures + 1)); return 1
  fi
  return 0
}
expect() {  # name, condition message, test...
  local name=$1 what=$2; shift 2
  if ! "$@"; then echo "FAIL $name: $what"; cat "$work/out"; failures=$((failures + 1)); fi
}

# The lock is held during the first three attempts, then freed.
if run "waits for the lock" 0 LOCKED=3 MC_APT_LOCK_WAIT=30; then
  expect "waits for the lock" "update retried until free, then install (5 calls, got $CALLS)" test "$CALLS" -eq 5
  expect "waits for the lock" "says that it waits" grep -q "holds the lock; waiting" "$work/out"
  expect "waits for the lock" "apt is told to wait for the dpkg lock" grep -q "DPkg::Lock::Timeout=" "$work/log"
fi

# Another error: no retry.
if run "other errors end the set-up" fail LOCKED=0 FAIL=1 MC_APT_LOCK_WAIT=30; then
  expect "other errors end the set-up" "one call only (got $CALLS)" test "$CALLS" -eq 1
  expect "other errors end the set-up" "apt's message is shown" grep -q "Unable to locate package" "$work/out"
fi

# The lock is never freed: the bound ends the wait.
start=$(date +%s)
if run "the wait is bounded" fail LOCKED=1000000 MC_APT_LOCK_WAIT=1; then
  expect "the wait is bounded" "gives up within a few seconds" test $(( $(date +%s) - start )) -le 10
  expect "the wait is bounded" "says why it gave up" grep -q "still locked by another process after 1 s" "$work/out"
fi

if (( failures > 0 )); then exit 1; fi
echo "setup waits for the apt lock: ok"
