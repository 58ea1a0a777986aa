#!/usr/bin/env bash
# The first program of docs/engine.md is examples/tour.cpp as CI builds and runs it, line for line.
# Usage: check-guide.sh SOURCE_DIR
set -euo pipefail
top=$1
shown=$(awk '/^```cpp$/ { inside = 1; next } inside && /^```$/ { exit } inside { print }' "$top/docs/engine.md")
if ! diff <(printf '%s\n' "$shown") "$top/examples/tour.cpp"; then
  echo "guide: the program in docs/engine.md differs from examples/tour.cpp (above)"
  exit 1
fi
