#!/usr/bin/env bash
# The layering the build promises, checked by the compiler itself:
#  - every public header compiles on its own with nothing but include/ (and the generated
#    Version.h) on the path, so none
#    leans on a private header or on one included before it;
#  - no public header names a type of the 7-Zip library's interface;
#  - every source of the model compiles with the public headers, the platform's and its own
#    folder only, so the model needs no header of the library binding (sevenzip/).
# Usage: check-layout.sh CXX SOURCE_DIR GENERATED_INCLUDE_DIR (where Version.h is made)
set -euo pipefail
cxx=$1
top=$2
generated=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$top"
failed=0

# One line per compilation: NAME SOURCE INCLUDE_DIRS..., run a few at a time.
jobs=()
for header in $(cd include && find vazarchive -name '*.h' | sort); do
  name=$(echo "$header" | tr '/' '_')
  printf '#include <%s>\n' "$header" >"$work/$name.cpp"
  jobs+=("$name $work/$name.cpp include $generated")
done
for source in engine/model/*.cpp; do
  jobs+=("model_$(basename "$source" .cpp) $source include $generated platform engine/model")
done
compile() {
  local name=$1 source=$2
  shift 2
  local dirs=()
  for d in "$@"; do dirs+=(-I "$d"); done
  if ! "$CXX" -std=c++20 -fsyntax-only "${dirs[@]}" "$source" >"$WORK/$name.log" 2>&1; then
    echo "layout: $name does not compile so:"
    head -n 5 "$WORK/$name.log"
    return 1
  fi
}
export -f compile
export CXX=$cxx WORK=$work
printf '%s\n' "${jobs[@]}" | xargs -P 4 -L 1 bash -c 'compile "$@"' _ || failed=1

# The library's names as its interface declarations give them; a comment may mention a result
# code, code may not use one.
library_types='\b(HRESULT|PROPVARIANT|PROPID|VARTYPE|BSTR|IUnknown|TComPtr|TPropVariant|I(In|Out)Archive[A-Za-z0-9]*|I(Sequential)?(In|Out)Stream|IArchive[A-Za-z0-9]*|ICrypto[A-Za-z0-9]*|IProgress|ICompressProgressInfo|ISetProperties|IStreamGetSize)\b'
if grep -rnE "$library_types" include | grep -vE ':[0-9]+:\s*//'; then
  echo "layout: a public header names a type of the 7-Zip library's interface (above)"
  failed=1
fi

exit "$failed"
