#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test.
# VAZ_BUILD_DIR picks the build folder; VAZ_SANITIZE=ON builds with ASan and UBSan.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" -DVAZ_SANITIZE="${VAZ_SANITIZE:-OFF}"
build=${VAZ_BUILD_DIR:-$top/build}
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600
