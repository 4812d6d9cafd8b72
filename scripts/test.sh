#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs the tests.
# Usage: bash scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
bash scripts/install-deps.sh
# Line tables only (-g1): stack traces and sanitizer reports keep their
# files and lines, and the build takes a good part less time than with full
# debug information.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@"
cmake --build "$build" -j2
# The tests write many small drawings and project databases: in a folder
# in memory (Linux's /dev/shm) they wait for no disk, which takes a quarter
# off the run. Elsewhere, or with TMPDIR set, they use TMPDIR.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/kroki-tests.XXXXXX)
  # Open to every user as /tmp is: some tests run commands as another user.
  chmod 1777 "$TMPDIR"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
# KROKI_CTEST_ARGS: more ctest arguments (the CI's sanitizer run leaves out
# a program by its label).
ctest --test-dir "$build" --output-on-failure -j2 ${KROKI_CTEST_ARGS:-}
