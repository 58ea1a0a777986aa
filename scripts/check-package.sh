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

# The shared library exports the public interface only: every symbol it defines is of namespace
# vaz (a function, a variable or a class member, or a public class's vtable, type information,
# thunk or guard variable), and the name it is of (the class, function or variable directly in
# vaz::) is declared by the installed headers. The headers are run through the preprocessor,
# since some classes are declared by macros.
if [ -e "$libdir/libvazarchive.so" ]; then
  printf '#include <vazarchive/VazCompression.h>\n' >"$work/umbrella.cpp"
  c++ -std=c++20 -E -P -I "$prefix/include" "$work/umbrella.cpp" | grep -oE '\b[A-Za-z_][A-Za-z0-9_]*\b' |
    sort -u >"$work/declared-names"
  nm -D --defined-only -C "$libdir/libvazarchive.so" | cut -d' ' -f3- >"$work/exported"
  wrapper='^((typeinfo name|typeinfo|vtable|VTT|guard variable) for |(non-virtual |virtual |covariant return )thunk to |construction vtable for .*-in-)?'
  if grep -vE "${wrapper}vaz::" "$work/exported" >"$work/foreign"; then
    echo "check-package: libvazarchive.so exports symbols outside namespace vaz:"
    head -n 20 "$work/foreign"
    exit 1
  fi
  sed -E "s/${wrapper}vaz::([A-Za-z_][A-Za-z0-9_]*).*/\4/" "$work/exported" | sort -u >"$work/exported-names"
  if comm -23 "$work/exported-names" "$work/declared-names" | grep . >"$work/private"; then
    echo "check-package: libvazarchive.so exports names that no public header declares:"
    cat "$work/private"
    exit 1
  fi
fi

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
