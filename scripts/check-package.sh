#!/usr/bin/env bash
# Uses the engine as a new user would: installs the build into a fresh prefix, then builds the
# consumer program outside the tree against the installed files only, once through
# find_package and once through pkg-config, and runs both as an ordinary user.
# Usage: check-package.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${VAZ_BUILD_DIR:-$top/build}}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
# Only the consumer's own files travel: nothing of the source tree is on any path below.
cp -r "$top/consumer" "$work/consumer"
libdir=$(dirname "$(find "$prefix" -name 'libvazarchive.so*' -o -name 'libvazarchive.a' | head -n 1)")

cmake -S "$work/consumer" -B "$work/by-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/by-cmake" >/dev/null

PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
mkdir -p "$work/by-pkg-config"
# shellcheck disable=SC2046
c++ -o "$work/by-pkg-config/consumer" "$work/consumer/main.cpp" $(pkg-config --cflags --libs vazarchive)

for way in by-cmake by-pkg-config; do
  run=$work/run-$way
  mkdir -p "$run"
  chown nobody "$run" 2>/dev/null || true
  runner=()
  [ "$(id -u)" -eq 0 ] && runner=(runuser -u nobody --)
  if ! "${runner[@]}" env LD_LIBRARY_PATH="$libdir" "$work/$way/consumer" "$run"; then
    echo "check-package: the consumer built $way fails"
    exit 1
  fi
done
echo "check-package: the installed engine builds and runs both ways"
