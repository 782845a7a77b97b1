#!/usr/bin/env bash
# How fast "Write regions" writes a 1 GiB session's 100 regions, against one
# dd of the same number of bytes into the same folder, in the same run
# (interleaved rounds; see bench_export.cpp). Target: the median export time
# within 1.5x of dd's.
#
#   bench/export-bench.sh               # ROUNDS=5, build in build-bench/, folder under it
#   ROUNDS=9 BUILD_DIR=/path/to/build OUT_DIR=/some/disk/folder bench/export-bench.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
rounds=${ROUNDS:-5}

for tool in dd cmake; do
  command -v "$tool" >/dev/null || { echo "export-bench: $tool is missing" >&2; exit 1; }
done

echo "== building bench_export in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKERFMILL_BUILD_GUI=OFF -DKERFMILL_BUILD_TESTS=OFF -DKERFMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_export >/dev/null

parent=${OUT_DIR:-$build}
mkdir -p "$parent"
out=$(mktemp -d "$parent/kerfmill-export-bench-XXXXXX")
trap 'rm -rf "$out"' EXIT
echo "== writing into $out ($(df -h --output=fstype,avail "$out" | tail -1 | xargs)), $rounds rounds"
"$build/bench/bench_export" "$out" "$rounds"
