#!/usr/bin/env bash
# Builds the reference of the public headers with doxygen (docs/Doxyfile) into a temporary
# folder; fails on any warning.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$top"
if ! { cat docs/Doxyfile; echo "OUTPUT_DIRECTORY = $out"; } | doxygen - >"$out/log" 2>&1; then
  cat "$out/log"
  echo "check-docs: doxygen warns about the public headers (above)"
  exit 1
fi
echo "check-docs: the reference builds without a warning"
