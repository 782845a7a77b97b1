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

work=$(mktemp -d "${TMPDIR:-/tmp}/kerfmill-rename-race-XXXXXX")
cleanup() {
  git -C "$here" worktree remove --force "$work/old" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Building $old_rev (old) and the working tree (new)"
git -C "$here" worktree add --detach "$work/old" "$old_rev" >/dev/null
cp "$here/bench/rename_race.cpp" "$work/old/bench/rename_race.cpp"
if ! grep -q 'rename_race' "$work/old/bench/CMakeLists.txt"; then
  printf '%s\n' 'add_executable(rename_race rename_race.cpp)' \
    'target_link_libraries(rename_race PRIVATE kerfmill_common kerfmill_session kerfmill_export kerfmill_namesfile)' \
    >>"$work/old/bench/CMakeLists.txt"
fi
for side in old new; do
  src="$work/old"
  [ "$side" = new ] && src="$here"
  cmake -S "$src" -B "$work/build-$side" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKERFMILL_BUILD_GUI=OFF \
    -DKERFMILL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$work/build-$side" -j "$jobs" --target rename_race >/dev/null
done

for writer in names export regions; do
  for over in "" over; do
    for side in old new; do
      folder=$(mktemp -d "$work/$side-$writer-XXXXXX")
      printf '%-4s ' "$side"
      "$work/build-$side/bench/rename_race" "$writer" "$runs" "$folder" $over | tail -1
    done
  done
done
