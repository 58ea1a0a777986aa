#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each on a temporary copy of its seed
# corpus, so that nothing new is written into the repository. By default (CI) each harness runs
# a fixed number of inputs from a fixed seed, about 10 s each on the development machine, so
# that a run finds the same as the last one on the same code; FUZZ_SECONDS=N runs each for N
# seconds from a random seed instead (FUZZ_SEED fixes it). Fails on any crash, leak, timeout or
# sanitizer report; the input that caused it is kept in <build>/fuzz-findings. FUZZ_BUILD_DIR
# picks the build folder (default build-fuzz), FUZZ_ONLY="a b" runs only those harnesses.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-}
"$top/scripts/setup.sh"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVAZ_BUILD_FUZZERS=ON -DVAZ_BUILD_TESTS=OFF -DVAZ_BUILD_GUI=OFF
cmake --build "$build" -j "$(nproc)" --target vaz_fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
findings="$build/fuzz-findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

harnesses=${FUZZ_ONLY:-$(cd "$top/fuzz/corpus" && ls)}
# Inputs per harness for about 10 s each.
runs_of() {
  case $1 in
    archive) echo 25000 ;;
    split_stream) echo 40000 ;;
    path_ops) echo 150000 ;;
    *) echo 200000 ;;
  esac
}

failed=()
for name in $harnesses; do
  if [ -n "$seconds" ]; then
    length=(-max_total_time="$seconds")
    [ -n "${FUZZ_SEED:-}" ] && length+=(-seed="$FUZZ_SEED")
    echo "fuzz: $name for ${seconds}s"
  else
    length=(-runs="$(runs_of "$name")" -seed=1)
    echo "fuzz: $name, $(runs_of "$name") inputs from seed 1"
  fi
  corpus="$work/$name"
  mkdir -p "$corpus" "$work/artifacts-$name"
  cp -r "$top/fuzz/corpus/$name/." "$corpus/"
  if ! "$build/fuzz/fuzz_$name" "${length[@]}" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts-$name/" "$corpus" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    cp "$work/artifacts-$name"/* "$findings/" 2>/dev/null || true
    failed+=("$name")
  fi
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$work/$name.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (inputs in $findings)"
  exit 1
fi
echo "fuzz: no findings"
