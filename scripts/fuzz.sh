#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) into their own build folder
# and runs each for a bounded time on its corpus in tests/fuzz/corpus/.
# New inputs that widen coverage go to a scratch folder; a crash leaves its
# input as crash-* in the build folder: add it to the corpus as a
# reproducer once it is fixed.
#
# The seed is fixed (FUZZ_SEED, default 1) so that a run is repeatable: CI
# goes through the same inputs that a longer run here went through first.
# For a wider search, run longer or with other seeds.
#
# Usage: scripts/fuzz.sh [seconds per target (default 60)] [build folder (default build-fuzz)]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}
CXX=${CXX:-$(command -v clang++-14 || command -v clang++)}
CCACHE=$(command -v ccache || true)
# Two libraries only: one file at a time keeps both cores busy, where the
# unity files would leave one waiting on the largest.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CXX" \
  -DKROKI_FUZZ=ON -DKROKI_WERROR=OFF -DBUILD_TESTING=OFF -DKROKI_BENCH=OFF -DKROKI_UNITY=OFF \
  ${CCACHE:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CCACHE} >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target dxf_fuzz ncz_fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
root=$PWD
# The targets run side by side, one per core, each for its full time; each
# one's output goes to its own log, printed when both have ended.
pids=()
for target in dxf ncz; do
  scratch="$root/$build/corpus-$target"
  mkdir -p "$scratch"
  "$build/${target}_fuzz" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -print_final_stats=1 \
    -artifact_prefix="$root/$build/$target-" "$scratch" "$root/tests/fuzz/corpus/$target" \
    >"$root/$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
i=0
for target in dxf ncz; do
  result=0
  wait "${pids[$i]}" || result=$?
  echo "== $target: $seconds s, exit $result"
  if [ "$result" -eq 0 ]; then
    tail -n 12 "$root/$build/$target.log"
  else
    cat "$root/$build/$target.log"
    status=1
  fi
  i=$((i + 1))
done
exit $status
