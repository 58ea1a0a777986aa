#!/usr/bin/env bash
# Draws the arcmaker window offscreen into docs/arcmaker.png, the picture in the README, and
# the window in the middle of a job into docs/arcmaker-job.png.
# The window's fonts stand in for Windows faces; the faces they map onto must be installed.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VAZ_BUILD_DIR:-$top/build}
if ! dpkg -s fonts-liberation2 fonts-noto-cjk >/dev/null 2>&1; then
  "$top/scripts/setup.sh"
fi
cmake -S "$top" -B "$build" -G Ninja -DVAZ_BUILD_GUI=ON -DVAZ_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target arcmaker_screenshot
mkdir -p "$top/docs"
QT_QPA_PLATFORM=offscreen "$build/tests/arcmaker/arcmaker_screenshot" "$top/docs/arcmaker.png" "$top/docs/arcmaker-job.png"
echo "wrote $top/docs/arcmaker.png and $top/docs/arcmaker-job.png"
