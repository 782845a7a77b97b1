# Sourced by the scripts that set an earlier revision beside the working
# tree (compare-outputs.sh, rename-race.sh). After
#   build_old_and_new HERE OLD_REV WORK JOBS PROGRAM LIBRARIES TARGET...
# WORK/old is a git worktree of OLD_REV with bench/PROGRAM.cpp of the working
# tree copied in (and added to its bench/CMakeLists.txt, linked to
# LIBRARIES, where that revision lacks it), and WORK/build-old and
# WORK/build-new hold Release builds, without windows or tests, of the
# TARGETs of each. A failed build shows the end of its log and exits.
# remove_old_worktree HERE WORK takes the worktree away again.

build_old_and_new() {
  local here=$1 old_rev=$2 work=$3 jobs=$4 program=$5 libraries=$6
  shift 6
  git -C "$here" worktree add --detach "$work/old" "$old_rev" >/dev/null
  cp "$here/bench/$program.cpp" "$work/old/bench/$program.cpp"
  if ! grep -q "$program" "$work/old/bench/CMakeLists.txt"; then
    printf '%s\n' "add_executable($program $program.cpp)" \
      "target_link_libraries($program PRIVATE $libraries)" >>"$work/old/bench/CMakeLists.txt"
  fi
  local side src log
  for side in old new; do
    src="$work/old"
    [ "$side" = new ] && src="$here"
    log="$work/build-$side.log"
    { cmake -S "$src" -B "$work/build-$side" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKERFMILL_BUILD_GUI=OFF -DKERFMILL_BUILD_TESTS=OFF &&
      cmake --build "$work/build-$side" -j "$jobs" --target "$@"; } >"$log" 2>&1 ||
      { tail -40 "$log"; echo "the $side build failed" >&2; exit 1; }
  done
}

remove_old_worktree() {
  git -C "$1" worktree remove --force "$2/old" >/dev/null 2>&1 || true
}
