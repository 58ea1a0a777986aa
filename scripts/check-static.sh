#!/usr/bin/env bash
# libvazarchive as a static library (BUILD_SHARED_LIBS=OFF): the library and the engine's model
# tests built and run, the library installed into a fresh prefix, and the consumer built outside
# the tree on the installed files through find_package and through pkg-config --static, and run.
# Only the library and one test program are built, so that it costs a few minutes on a small
# machine. VAZ_STATIC_BUILD_DIR picks the build folder (default build-static).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VAZ_STATIC_BUILD_DIR:-$top/build-static}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-static: $*"
  exit 1
}
"$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DBUILD_SHARED_LIBS=OFF -DVAZ_BUILD_GUI=OFF -DVAZ_BUILD_PROGRAMS=OFF \
  -DVAZ_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target vazarchive engine_tests
"$build/tests/engine/engine_tests" --gtest_brief=1 || fail "the engine tests fail on the static build"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
library=$(find "$prefix" -name 'libvazarchive.a' | head -n 1)
[ -n "$library" ] || fail "the install holds no libvazarchive.a"
[ -z "$(find "$prefix" -name 'libvazarchive.so*')" ] || fail "the static build installed a shared library too"

cp -r "$top/consumer" "$work/consumer"
strict=(-Wall -Wextra -Wpedantic -Werror)
cmake -S "$work/consumer" -B "$work/by-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="${strict[*]}" >/dev/null
cmake --build "$work/by-cmake" >/dev/null
PKG_CONFIG_PATH=$(dirname "$library")/pkgconfig
export PKG_CONFIG_PATH
mkdir -p "$work/by-pkg-config"
# shellcheck disable=SC2046
c++ "${strict[@]}" -o "$work/by-pkg-config/consumer" "$work/consumer/main.cpp" $(pkg-config --static --cflags --libs vazarchive)
for way in by-cmake by-pkg-config; do
  ldd "$work/$way/consumer" | grep -q libvazarchive && fail "the consumer built $way links a shared libvazarchive"
  mkdir -p "$work/run-$way"
  "$work/$way/consumer" "$work/run-$way" >/dev/null || fail "the consumer built $way on the static library fails"
done
echo "check-static: the static library passes the engine tests, and the consumer builds on it and runs both ways"
