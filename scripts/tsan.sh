#!/usr/bin/env bash
# The threaded paths under ThreadSanitizer: only the engine and the tests that drive it on
# several threads are built (no programs, no Qt), so that it costs a few minutes on a small
# machine. VAZ_TSAN_BUILD_DIR picks the build folder (default build-tsan).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VAZ_TSAN_BUILD_DIR:-$top/build-tsan}
"$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAZ_SANITIZE_THREAD=ON \
  -DVAZ_BUILD_GUI=OFF -DVAZ_BUILD_PROGRAMS=OFF -DVAZ_INSTALL=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target parallel_extraction_tests
# Any report fails the run.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
"$build/tests/bridge/parallel_extraction_tests"
