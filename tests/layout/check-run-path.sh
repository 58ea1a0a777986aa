#!/usr/bin/env bash
# Programs of the build tree load their libraries from known folders only: run from a folder
# that holds libraries of the same names, vazarc must not load them, and no program's run path
# may hold an empty entry (which the dynamic loader reads as the current folder).
# Usage: check-run-path.sh VAZARC [OTHER_PROGRAM...]
set -euo pipefail
vazarc=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in libstdc++.so.6 libgcc_s.so.1 libc.so.6 libvazarchive.so.0 libicuuc.so.72; do
  echo "not a library" > "$work/$name"
done
if ! out=$(cd "$work" && "$vazarc" --version 2>&1); then
  echo "vazarc run from a folder of planted libraries failed: $out" >&2
  exit 1
fi
for program in "$@"; do
  path=$(readelf -d "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p;s/.*(RPATH).*\[\(.*\)\]/\1/p')
  [ -n "$path" ] || continue
  case ":$path:" in
    *::*) echo "$program: run path \"$path\" has an empty entry" >&2; exit 1 ;;
  esac
done
