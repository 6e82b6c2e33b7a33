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
  python3-pil python3-matplotlib
)

# `tools/setup.sh web` adds what the browser build and its test need (make web):
# Debian's emscripten, the tools to unpack Debian source packages, Chromium,
# and Node.js with npm where the machine has none. It also turns on the
# source lines of the machine's Debian package sources, for `apt-get source`.
WEB=no
if [ "${1:-}" = web ]; then
  WEB=yes
  PACKAGES+=(emscripten dpkg-dev chromium fonts-dejavu-core)
  command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

# `tools/setup.sh bench` adds what the save server's benchmarks run beside it
# (make bench): nginx as the static file server to compare with, wrk for the
# load, curl. Not for the plain set-up: installing nginx may start it.
if [ "${1:-}" = bench ]; then
  PACKAGES+=(nginx wrk curl)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Debian's sources with "deb-src" beside "deb": the deb822 files
# (Types: deb) and the one-line entries of sources.list, for Debian's own
# archives only. Says whether anything changed.
enable_debian_sources() {
  local changed=no f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q 'debian' "$f" || continue
    if grep -qE '^Types:[[:space:]]*deb[[:space:]]*$' "$f"; then
      $SUDO sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$f"
      changed=yes
    fi
  done
  if [ -f /etc/apt/sources.list ]; then
    local line
    while IFS= read -r line; do
      case "$line" in
        deb\ *debian*)
          if ! grep -qxF "deb-src ${line#deb }" /etc/apt/sources.list; then
            echo "deb-src ${line#deb }" | $SUDO tee -a /etc/apt/sources.list >/dev/null
            changed=yes
          fi ;;
      esac
    done < <(grep -E '^deb[[:space:]]' /etc/apt/sources.list || true)
  fi
  [ "$changed" = yes ]
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

need_sources=no
if [ "$WEB" = yes ] && [ -z "$(apt-cache showsrc lua5.4 2>/dev/null | head -1)" ]; then
  need_sources=yes
fi

if [ ${#missing[@]} -eq 0 ] && [ "$need_sources" = no ]; then
  echo "setup: all packages present"
  exit 0
fi

[ ${#missing[@]} -gt 0 ] && echo "setup: installing ${missing[*]}"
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

if [ "$need_sources" = yes ]; then
  echo "setup: turning on the source lines of Debian's package sources (for apt-get source)"
  enable_debian_sources || true
fi
apt_get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$need_sources" = yes ] && [ -z "$(apt-cache showsrc lua5.4 2>/dev/null | head -1)" ]; then
  echo "setup: Debian's source packages are still not listed; add deb-src lines to the apt sources" >&2
  exit 1
fi
