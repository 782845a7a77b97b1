#!/usr/bin/env bash
# How fast a session file is read, against cat on the same file.
#
# Makes a 1 GiB 24-bit stereo 48 kHz WAV (white noise) and the same recording
# as AIFF in a temporary folder, brings both into the page cache, and then
# times, in interleaved rounds:
#   cat session.wav > /dev/null
#   the session reader on the WAV   (bench_read: one load, no conversions)
#   the session reader on the AIFF  (the same, with its byte reversal)
# and, for reference, the bare floor of holding the file in memory: the WAV
# read into one fresh buffer with nothing parsed (bench_read --raw). Fresh
# memory must be faulted in and zeroed by the kernel, which cat, reading into
# one small buffer over and over, never pays.
# It prints the best and the median wall time of each, their ratios to cat,
# and the peak memory of one read of each file (from /usr/bin/time -v).
# Targets: WAV within 1.3x of cat, AIFF within 2x, peak memory at most the
# file size plus 64 MiB (one copy of the recording).
#
#   bench/read-bench.sh            # RUNS=7 rounds, build in build-bench/
#   RUNS=15 BUILD_DIR=/path/to/build bench/read-bench.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-7}

for tool in sox cmake /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "read-bench: $tool is missing" >&2; exit 1; }
done

echo "== building bench_read in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKERFMILL_BUILD_GUI=OFF -DKERFMILL_BUILD_TESTS=OFF -DKERFMILL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_read >/dev/null
reader=$build/bench/bench_read

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kerfmill-read-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
wav=$tmp/session.wav
aiff=$tmp/session.aiff

# 178956970 frames of 6 bytes: 1073741820 bytes of sample data, just under 1 GiB.
echo "== making the session files in $tmp"
sox -n -r 48000 -c 2 -b 24 -e signed-integer "$wav" synth 178956970s whitenoise
sox "$wav" "$aiff"
wav_size=$(stat -c %s "$wav")
aiff_size=$(stat -c %s "$aiff")

# Into the page cache, and one untimed read of each so that every timed run
# meets the same warm state.
cat "$wav" >/dev/null
cat "$aiff" >/dev/null
"$reader" "$wav" >/dev/null
"$reader" "$aiff" >/dev/null

ms_of() {  # runs "$@" once, prints its wall time in milliseconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

declare -a t_cat t_raw t_wav t_aiff
echo "== timing, $runs rounds"
for ((r = 0; r < runs; r++)); do
  t_cat+=("$(ms_of cat "$wav")")
  t_raw+=("$(ms_of "$reader" --raw "$wav")")
  t_wav+=("$(ms_of "$reader" "$wav")")
  t_aiff+=("$(ms_of "$reader" "$aiff")")
done

best() { printf '%s\n' "$@" | sort -n | head -1; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "within target" : "over target") }'; }

peak_kb() {  # peak resident memory of one run of "$@", in KiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}

cat_best=$(best "${t_cat[@]}"); cat_med=$(median "${t_cat[@]}")
raw_best=$(best "${t_raw[@]}"); raw_med=$(median "${t_raw[@]}")
wav_best=$(best "${t_wav[@]}"); wav_med=$(median "${t_wav[@]}")
aiff_best=$(best "${t_aiff[@]}"); aiff_med=$(median "${t_aiff[@]}")
wav_peak=$(peak_kb "$reader" "$wav")
aiff_peak=$(peak_kb "$reader" "$aiff")

echo
printf '%-24s %10s %10s\n' "" "best ms" "median ms"
printf '%-24s %10s %10s\n' "cat session.wav" "$cat_best" "$cat_med"
printf '%-24s %10s %10s\n' "raw read into memory" "$raw_best" "$raw_med"
printf '%-24s %10s %10s\n' "reader, WAV" "$wav_best" "$wav_med"
printf '%-24s %10s %10s\n' "reader, AIFF" "$aiff_best" "$aiff_med"
echo
wr=$(ratio "$wav_best" "$cat_best"); wm=$(ratio "$wav_med" "$cat_med")
ar=$(ratio "$aiff_best" "$cat_best"); am=$(ratio "$aiff_med" "$cat_med")
echo "WAV  / cat: ${wr}x best, ${wm}x median  (target 1.3x: $(verdict "$wr" 1.3))"
echo "AIFF / cat: ${ar}x best, ${am}x median  (target 2x: $(verdict "$ar" 2.0))"
echo "raw  / cat: $(ratio "$raw_best" "$cat_best")x best; WAV / raw: $(ratio "$wav_best" "$raw_best")x best"
limit_wav=$((wav_size / 1024 + 64 * 1024))
limit_aiff=$((aiff_size / 1024 + 64 * 1024))
echo "peak memory, WAV:  $((wav_peak / 1024)) MiB for a $((wav_size / 1048576)) MiB file" \
  "(limit $((limit_wav / 1024)) MiB: $( [ "$wav_peak" -le "$limit_wav" ] && echo within || echo over))"
echo "peak memory, AIFF: $((aiff_peak / 1024)) MiB for a $((aiff_size / 1048576)) MiB file" \
  "(limit $((limit_aiff / 1024)) MiB: $( [ "$aiff_peak" -le "$limit_aiff" ] && echo within || echo over))"
