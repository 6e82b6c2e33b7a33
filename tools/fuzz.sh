#!/usr/bin/env bash
# Runs the libFuzzer harnesses of a build folder made with -DMC_FUZZ=ON
# (`make fuzz` makes it), each for a number of seconds, from the seed corpus
# of fuzz/corpus/<name> (kept as it is) and a working corpus beside the
# build (which grows from run to run).
#
#   tools/fuzz.sh BUILD_DIR SECONDS [NAME...]
#
# Stops at the first harness that finds a crash, a leak, undefined behaviour
# or an input that runs longer than FUZZ_TIMEOUT seconds (default 10); the
# input is kept in BUILD_DIR/fuzz-artifacts/ and the exit status is 1.
# FUZZ_SEED fixes libFuzzer's random seed (CI uses 1); FUZZ_JOBS runs that
# many processes per harness (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/fuzz.sh BUILD_DIR SECONDS [NAME...]}
seconds=${2:?usage: tools/fuzz.sh BUILD_DIR SECONDS [NAME...]}
shift 2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do n=${f#fuzz/fuzz_}; names+=("${n%.cpp}"); done
fi
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-1}
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
for name in "${names[@]}"; do
  bin="$build/fuzz/fuzz_$name"
  if [ ! -x "$bin" ]; then
    echo "fuzz: $bin is not built (make fuzz builds it)" >&2
    exit 2
  fi
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  args=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096 -print_final_stats=1
        -artifact_prefix="$artifacts/$name-")
  [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
  [ -n "${FUZZ_SEED:-}" ] && args+=(-seed="$FUZZ_SEED")
  if (( jobs > 1 )); then args+=(-fork="$jobs"); fi
  echo "== fuzz_$name: ${seconds} s"
  log="$build/fuzz-$name.log"
  if ! ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" "$bin" "${args[@]}" "$work" "fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: fuzz_$name failed; the input is in $artifacts/ (run: $bin $artifacts/$name-<file>)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | tr '\n' ' '
  echo
done
