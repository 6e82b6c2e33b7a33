#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the window need.
# Safe to run again: packages already present are skipped, and apt is only
# called when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.4-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libcurl4-openssl-dev ca-certificates openssl
  libsqlite3-dev
  postgresql libpq-dev
  nlohmann-json3-dev
  fonts-dejavu-core
  xvfb xauth
  python3-pil
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Another apt run (an unattended upgrade, a second set-up at the same time)
# may hold the package lock. Wait for it, up to MC_APT_LOCK_WAIT seconds in
# all (default 600), asking again every MC_APT_LOCK_POLL seconds; any other
# failure of apt ends the set-up at once.
LOCK_WAIT=${MC_APT_LOCK_WAIT:-600}
LOCK_POLL=${MC_APT_LOCK_POLL:-5}
deadline=$(( $(date +%s) + LOCK_WAIT ))
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

apt_get() {
  local left status
  while :; do
    left=$(( deadline - $(date +%s) ))
    (( left < 0 )) && left=0
    # apt itself waits for the dpkg lock this long; the loop covers the rest
    # (the package lists' lock, and apt versions without the option).
    status=0
    $SUDO apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>"$errors" || status=$?
    if (( status == 0 )); then
      cat "$errors" >&2
      return 0
    fi
    if ! grep -qiE "could not get lock|unable to (acquire|lock)" "$errors"; then
      cat "$errors" >&2
      return "$status"
    fi
    if (( $(date +%s) >= deadline )); then
      cat "$errors" >&2
      echo "setup: apt is still locked by another process after ${LOCK_WAIT} s; run the set-up again once it has finished" >&2
      return "$status"
    fi
    echo "setup: another apt run holds the lock; waiting" >&2
    sleep "$LOCK_POLL"
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
