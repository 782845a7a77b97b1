#!/usr/bin/env bash
# Builds Kerfmill with warnings as errors and runs every test: the format
# check, the core tests under AddressSanitizer + UBSan and under
# ThreadSanitizer (the core's long operations use worker threads), the
# preview's playback under AddressSanitizer, each fuzz target for 60 seconds,
# and the unit and window tests of the Release build. Installs whatever Debian
# packages are missing. Exits non-zero on any failure.
#
#   ./test.sh [STAGE...]   one or more of: format asan asan-gui tsan fuzz release
#                          (no argument: every stage, in this order, as CI runs it)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

all_stages=(format asan asan-gui tsan fuzz release)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  case " ${all_stages[*]} " in
    *" $stage "*) ;;
    *) echo "unknown stage: $stage (stages: ${all_stages[*]})" >&2; exit 2 ;;
  esac
done
# True when STAGE is to run. Each stage below is one `if wanted ...; fi` block.
wanted() { case " ${stages[*]} " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

bash scripts/ensure-packages.sh $(grep -v '^#' scripts/packages.txt)

# A private audio server for the playback tests (a null sink; no sound card).
source scripts/test-audio.sh
start_test_audio
trap stop_test_audio EXIT

if wanted format; then
echo "== Format check (every tracked C++ file as .clang-format says)"
mapfile -t cxx_files < <(git ls-files -- '*.h' '*.cpp')
[ ${#cxx_files[@]} -gt 0 ] || { echo "no C++ files found to check" >&2; exit 1; }
clang-format --dry-run --Werror "${cxx_files[@]}"
fi

if wanted asan; then
echo "== Sanitizer build (core tests under ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKERFMILL_WERROR=ON \
  -DKERFMILL_SANITIZE=ON -DKERFMILL_BUILD_GUI=OFF -DKERFMILL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L core -j "$jobs" --output-on-failure
fi

if wanted asan-gui; then
echo "== Preview playback under ASan + UBSan (closing the preview while a region plays)"
cmake -S . -B build-asan-gui -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKERFMILL_WERROR=ON \
  -DKERFMILL_SANITIZE=ON -DKERFMILL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan-gui -j "$jobs" --target gui_preview_playback
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan-gui -R '^gui_preview_playback$' --output-on-failure
fi

if wanted tsan; then
echo "== ThreadSanitizer build (core tests)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKERFMILL_WERROR=ON \
  -DKERFMILL_TSAN=ON -DKERFMILL_BUILD_GUI=OFF -DKERFMILL_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:allocator_may_return_null=1 \
  ctest --test-dir build-tsan -L core -j "$jobs" --output-on-failure
fi

if wanted fuzz && ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "== Fuzz targets (60 s each)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKERFMILL_WERROR=ON \
    -DKERFMILL_FUZZ=ON -DKERFMILL_BUILD_GUI=OFF -DKERFMILL_BUILD_TESTS=OFF -DKERFMILL_BUILD_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target"); name=${name#fuzz_}
    corpus="$root/build-fuzz/corpus-$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    echo "-- $name"
    "$target" "$corpus" "${seeds[@]}" -max_total_time=60 -timeout=1 -rss_limit_mb=2048 \
      -print_final_stats=0 > "build-fuzz/$name.log" 2>&1 || { tail -60 "build-fuzz/$name.log"; exit 1; }
    tail -1 "build-fuzz/$name.log"
  done
fi

if wanted release; then
echo "== Release build, all tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKERFMILL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

# ---- Replace protection as an ordinary user (begin) ----
# The writers' protection of files their owner made unwritable is tested as a
# user who is not root; run as root, the suite above skips that test, so it
# runs here again under nobody's uid and gid (setpriv; no account is made),
# from a copy of the test program in a folder that identity can read.
if [ "$(id -u)" = 0 ]; then
  echo "-- replace protection, as an unprivileged user"
  nobody_uid=$(id -u nobody)
  nobody_gid=$(id -g nobody)
  unprivileged=$(mktemp -d)
  cp build/tests/export/export_tests "$unprivileged/"
  chmod 755 "$unprivileged" "$unprivileged/export_tests"
  mkdir "$unprivileged/tmp" && chown "$nobody_uid:$nobody_gid" "$unprivileged/tmp"
  log="$unprivileged/replace-protection.log"
  status=0
  setpriv --reuid="$nobody_uid" --regid="$nobody_gid" --clear-groups --inh-caps=-all -- \
    env HOME="$unprivileged/tmp" TMPDIR="$unprivileged/tmp" "$unprivileged/export_tests" \
    --gtest_filter='ReplaceProtection.*' > "$log" 2>&1 || status=$?
  cat "$log"
  if [ "$status" -ne 0 ] || grep -q '^\[  SKIPPED \]' "$log"; then rm -rf "$unprivileged"; exit 1; fi
  rm -rf "$unprivileged"
fi
# ---- Replace protection as an ordinary user (end) ----
fi
