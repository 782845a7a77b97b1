#!/usr/bin/env bash
# Builds Kerfmill (incrementally) and starts it, optionally on a session file:
#   ./run.sh [SESSION]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/scripts/ensure-packages.sh" $(grep -v '^#' "$here/scripts/packages.txt")
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target kerfmill
exec "$here/build/src/kerfmill" "$@"
