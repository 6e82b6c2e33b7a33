#!/usr/bin/env bash
# 100 bots of the sample story, one process a bot, JOBS at once (default:
# every core), timed on the wall: the simulator's goal is under two minutes
# on 15 cores.
#
#   bench/sim/hundred_bots.sh [BUILD_DIR] [JOBS]
# BUILD_DIR defaults to build-release (`make bench` builds it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
jobs=${2:-$(nproc)}
sim=$build/app/sim/mergecase-sim
[ -x "$sim" ] || { echo "missing $sim: build it first (make bench)" >&2; exit 1; }
report=$(mktemp -d "${TMPDIR:-/tmp}/mc-sim.XXXXXX")
trap 'rm -rf "$report"' EXIT
start=$(date +%s.%N)
"$sim" --content "$root/content" --seeds 100 --hours 24 --jobs "$jobs" --report "$report" 2>/dev/null | tail -2 | head -1
end=$(date +%s.%N)
echo "100 bots of the sample story on $jobs jobs: $(echo "$end - $start" | bc) s on the wall (goal: under 120 s on 15 cores)"
