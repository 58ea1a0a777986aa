#!/usr/bin/env bash
# Uses the engine as a new user would, from its Debian packages: builds them (cpack), unpacks
# them into a fresh root, checks their dependencies, licences and what the library exports, then
# builds the examples and the consumer outside the tree against the unpacked files only, once
# through find_package and once through pkg-config, and runs them, and the packaged vazarc, as
# an ordinary user.
# Usage: check-package.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-${VAZ_BUILD_DIR:-$top/build}}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() {
  echo "check-package: $*"
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/debs" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
root=$work/root
declare -A depends
for deb in "$work"/debs/*.deb; do
  package=$(dpkg-deb -f "$deb" Package)
  depends[$package]=$(dpkg-deb -f "$deb" Depends)
  dpkg-deb -x "$deb" "$root"
  [ -f "$root/usr/share/doc/$package/copyright" ] || fail "$package carries no copyright file"
done
version=$(dpkg-deb -f "$work"/debs/libvazarchive0_*.deb Version)
# package: what its Depends must name, beyond what dpkg-shlibdeps finds
expected=(
  "libvazarchive0:p7zip-full"
  "libvazarchive-dev:libvazarchive0 (= $version)"
  "vazarc:libvazarchive0 (= $version)|p7zip-full"
  "arcmaker:libvazarchive0 (= $version)|libqt6svg6|p7zip-full|libqt6widgets6"
)
for entry in "${expected[@]}"; do
  package=${entry%%:*}
  [ -n "${depends[$package]+set}" ] || fail "no package $package"
  IFS='|' read -ra needs <<<"${entry#*:}"
  for need in "${needs[@]}"; do
    case ", ${depends[$package]}," in
      *", $need"[,\ ]*) ;;
      *) fail "$package does not depend on $need (Depends: ${depends[$package]})" ;;
    esac
  done
done

prefix=$root/usr
libdir=$(dirname "$(find "$prefix" -name 'libvazarchive.so' | head -n 1)")
library=$libdir/libvazarchive.so
# The library exports the public interface only: every symbol it defines is of namespace vaz (a
# function, a variable or a class member, or a class's vtable, type information, thunk or guard
# variable), and the name it belongs to (the class, function or variable directly in vaz::) is
# declared by the installed headers. The headers go through the preprocessor first, since some
# classes are declared by macros.
printf '#include <vazarchive/VazCompression.h>\n' >"$work/umbrella.cpp"
c++ -std=c++20 -E -P -I "$prefix/include" "$work/umbrella.cpp" | grep -oE '\b[A-Za-z_][A-Za-z0-9_]*\b' |
  sort -u >"$work/declared-names"
nm -D --defined-only -C "$library" | cut -d' ' -f3- >"$work/exported"
wrapper='^((typeinfo name|typeinfo|vtable|VTT|guard variable) for |(non-virtual |virtual |covariant return )thunk to |construction vtable for .*-in-)?'
if grep -vE "${wrapper}vaz::" "$work/exported" >"$work/foreign"; then
  fail "libvazarchive.so exports symbols outside namespace vaz: $(head -n 20 "$work/foreign")"
fi
sed -E "s/${wrapper}vaz::([A-Za-z_][A-Za-z0-9_]*).*/\\4/" "$work/exported" | sort -u >"$work/exported-names"
if comm -23 "$work/exported-names" "$work/declared-names" | grep . >"$work/private"; then
  fail "libvazarchive.so exports names that no public header declares: $(cat "$work/private")"
fi
# The programs link the library and carry the engine's private routines they use themselves;
# a function or variable of the library's interface defined in a program as well would take
# the library's place for the library's own calls.
nm -D --defined-only "$library" | awk '{print $3}' | sort -u >"$work/exported-raw"
for program in vazarc arcmaker; do
  [ -x "$prefix/bin/$program" ] || fail "the $program package holds no program"
  if ldd "$prefix/bin/$program" | grep -q 'not found'; then
    fail "$program finds not every library: $(ldd "$prefix/bin/$program" | grep 'not found')"
  fi
  if nm "$build/$program/$program" | awk '$2 ~ /^[TDBR]$/ {print $3}' | sort -u | comm -12 - "$work/exported-raw" |
    c++filt | grep . >"$work/twice"; then
    fail "$program defines what libvazarchive exports: $(head -n 10 "$work/twice")"
  fi
done

# Only the programs' own files travel: nothing of the source tree is on any path below.
cp -r "$top/consumer" "$work/consumer"
cp -r "$top/examples" "$work/examples"
programs=(consumer tour list extract)
strict=(-Wall -Wextra -Wpedantic -Werror)
mkdir -p "$work/by-cmake"
for project in consumer examples; do
  cmake -S "$work/$project" -B "$work/cmake-$project" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="${strict[*]}" >/dev/null
  cmake --build "$work/cmake-$project" >/dev/null
done
mv "$work/cmake-consumer/consumer" "$work/cmake-examples/"{tour,list,extract} "$work/by-cmake/"

PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
mkdir -p "$work/by-pkg-config"
for program in "${programs[@]}"; do
  source=$work/examples/$program.cpp
  [ "$program" = consumer ] && source=$work/consumer/main.cpp
  # shellcheck disable=SC2046
  c++ "${strict[@]}" -o "$work/by-pkg-config/$program" "$source" $(pkg-config --cflags --libs vazarchive) &
done
wait

runner=()
[ "$(id -u)" -eq 0 ] && runner=(runuser -u nobody --)
as_user() {
  "${runner[@]}" env LD_LIBRARY_PATH="$libdir" "$@"
}
# An archive made by the 7z command, under a name that says nothing of its type.
mkdir -p "$work/sample/docs/deep"
echo "read me" >"$work/sample/docs/readme.txt"
head -c 300000 /dev/urandom >"$work/sample/docs/deep/noise.bin"
(cd "$work/sample" && 7z a -tzip "$work/sample.data" docs >/dev/null)
for way in by-cmake by-pkg-config; do
  run=$work/run-$way
  mkdir -p "$run"
  chown nobody "$run" 2>/dev/null || true
  as_user "$work/$way/consumer" "$run" >/dev/null || fail "the consumer built $way fails"
  as_user "$work/$way/tour" "$run" >"$run/tour.out" 2>"$run/tour.err" || fail "the tour built $way fails: $(cat "$run/tour.err")"
  [ "$(cat "$run/out/a.txt" "$run/out/b.txt")" = "$(printf 'first file\nsecond file')" ] ||
    fail "the tour built $way extracted other files"
  7z t -ps3cret "$run/tour.7z" >/dev/null || fail "7z does not read the tour's archive (built $way)"
  ! 7z t -pwrong "$run/tour.7z" >/dev/null 2>&1 || fail "the tour's archive (built $way) is not encrypted"
  grep -q '^stopped: ' "$run/tour.err" || fail "the tour built $way did not stop its long run"
  leftovers=$(find "$run" -name 'big*' -o -name '*.tmp')
  [ -z "$leftovers" ] || fail "the tour built $way left $leftovers"
  as_user "$work/$way/list" "$work/sample.data" >"$run/list.out" || fail "list built $way fails"
  grep -q '^type: Zip archive$' "$run/list.out" && grep -q ' docs/deep/noise.bin$' "$run/list.out" ||
    fail "list built $way lists: $(cat "$run/list.out")"
  as_user "$work/$way/extract" "$work/sample.data" "$run/sample" 2>"$run/extract.err" ||
    fail "extract built $way fails: $(cat "$run/extract.err")"
  diff -r "$work/sample/docs" "$run/sample/docs" >/dev/null || fail "extract built $way extracted other files"
  grep -q '100%' "$run/extract.err" || fail "extract built $way showed no progress"
  ! as_user "$work/$way/list" "$run/tour.out" 2>"$run/list.err" && grep -q 'Cannot open' "$run/list.err" ||
    fail "list built $way does not say that a text file is no archive"
done
# The packaged command line finds the unpacked library beside it.
"${runner[@]}" "$prefix/bin/vazarc" l "$work/sample.data" | grep -q 'docs/readme.txt' ||
  fail "the packaged vazarc cannot list an archive"
echo "check-package: the Debian packages install, and the examples and the consumer build on them and run both ways"
