#!/usr/bin/env bash
# Sets up a fresh machine, builds and starts arcmaker.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" -DVAZ_BUILD_TESTS=OFF
build=${VAZ_BUILD_DIR:-$top/build}
exec "$build/arcmaker/arcmaker" "$@"
