#!/usr/bin/env bash
# The rename loop against every writer, with no test hook, on an earlier
# revision and on the working tree: builds OLD_REV (in a temporary git
# worktree, with bench/rename_race.cpp copied in) and the working tree, then
# runs bench/rename_race RUNS times for each writer (Save Textfile, Export
# region, Write regions) with each build, each in a fresh folder under
# $TMPDIR, once at a new name and once over a file that stands at the target
# before each write, and prints its counts: the writes made, refused and
# failed, and those that lost the recording.
#
#   scripts/rename-race.sh OLD_REV [RUNS]    (default 20000; JOBS=N sets the build's jobs, default 4)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 OLD_REV [RUNS]" >&2; exit 2; }
old_rev=$(git -C "$here" rev-parse --verify "$1^{commit}")
runs=${2:-20000}
jobs=${JOBS:-4}

bash "$here/scripts/ensure-packages.sh" $(grep -v '^#' "$here/scripts/packages.txt")

source "$here/scripts/old-and-new-builds.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/kerfmill-rename-race-XXXXXX")
cleanup() {
  remove_old_worktree "$here" "$work"
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Building $old_rev (old) and the working tree (new)"
build_old_and_new "$here" "$old_rev" "$work" "$jobs" rename_race \
  "kerfmill_common kerfmill_session kerfmill_export kerfmill_namesfile" rename_race

for writer in names export regions; do
  for over in "" over; do
    for side in old new; do
      folder=$(mktemp -d "$work/$side-$writer-XXXXXX")
      printf '%-4s ' "$side"
      "$work/build-$side/bench/rename_race" "$writer" "$runs" "$folder" $over | tail -1
    done
  done
done
