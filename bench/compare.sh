#!/usr/bin/env bash
# End-to-end speed of a whole cut, against the tools a user would otherwise
# pick. Makes a one-hour 24-bit stereo 48 kHz session (about 1 GiB) of notes
# of known lengths between silences with sox, then times, from the page cache,
# several runs of each:
#   cat       reading the file once (the floor)
#   sox       splitting it into one file per note (silence ... : newfile : restart)
#   ffmpeg    silencedetect on it (detection only)
#   kerfmill  load, overview, detection at the default sliders, drawing, and
#             writing every region (bench_cut: the core operations in the
#             order the main window runs them)
# and prints each median, Kerfmill's ratios and each tool's peak memory.
#
#   bench/compare.sh [RUNS]      (default 3 runs; needs about 4 GiB in $TMPDIR)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs=${1:-3}

bash "$here/scripts/ensure-packages.sh" $(grep -v '^#' "$here/scripts/packages.txt") ffmpeg time
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target bench_cut >/dev/null
cut_tool="$here/build/bench/bench_cut"

work=$(mktemp -d "${TMPDIR:-/tmp}/kerfmill-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Making the session (one hour, 24-bit stereo 48 kHz)..."
# Three notes of 8, 10 and 12 seconds (a decaying tone each) and five
# seconds of silence, repeated for one hour. The default sliders scale with
# the session's length: for an hour they merge gaps under about 3.5 s and drop
# regions under about 6.7 s, so these notes and gaps are what they keep apart.
sox -n -r 48000 -b 24 -c 2 n1.wav synth 8 sine 220 fade q 0.005 8 6 gain -6
sox -n -r 48000 -b 24 -c 2 n2.wav synth 10 sine 330 fade q 0.005 10 8 gain -9
sox -n -r 48000 -b 24 -c 2 n3.wav synth 12 sine 440 fade q 0.005 12 9 gain -3
sox -n -r 48000 -b 24 -c 2 gap.wav trim 0 5
parts=()
seconds=0
i=0
while [ $seconds -lt 3600 ]; do
  case $((i % 3)) in 0) parts+=(n1.wav); seconds=$((seconds + 8)) ;; 1) parts+=(n2.wav); seconds=$((seconds + 10)) ;; 2) parts+=(n3.wav); seconds=$((seconds + 12)) ;; esac
  parts+=(gap.wav); seconds=$((seconds + 5)); i=$((i + 1))
done
sox "${parts[@]}" session.wav
notes=$i
size=$(stat -c %s session.wav)
echo "session.wav: $size bytes, $notes notes"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# Runs "$@" RUNS times; prints "median-seconds max-peak-KiB".
measure() {
  local times=() peak=0 line t m
  for _ in $(seq 1 "$runs"); do
    [ -n "${before_each:-}" ] && eval "$before_each"
    /usr/bin/time -o time.out -f "%e %M" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    line=$(tail -1 time.out)
    t=${line% *}; m=${line#* }
    times+=("$t"); [ "$m" -gt "$peak" ] && peak=$m
  done
  printf '%s\n' "${times[@]}" | median | tr '\n' ' '
  echo "$peak"
}

cat session.wav > /dev/null  # into the page cache

echo "Timing ($runs runs each)..."
read -r t_cat m_cat < <(before_each="" measure cat session.wav)
mkdir -p sox
read -r t_sox m_sox < <(before_each="rm -f sox/*" measure sox session.wav sox/note.wav silence 1 0.05 1% 1 1.0 1% : newfile : restart)
sox_files=$(ls sox | wc -l)
read -r t_ff m_ff < <(before_each="" measure ffmpeg -hide_banner -nostats -i session.wav -af silencedetect=noise=-40dB:d=1 -f null -)
read -r t_km m_km < <(before_each="rm -f session_*.wav" measure "$cut_tool" session.wav)
km_files=$(ls session_*.wav | wc -l)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }'; }
echo
printf '%-10s %10s %14s %8s\n' tool "median s" "peak MiB" files
printf '%-10s %10s %14s %8s\n' cat "$t_cat" "$((m_cat / 1024))" -
printf '%-10s %10s %14s %8s\n' sox "$t_sox" "$((m_sox / 1024))" "$sox_files"
printf '%-10s %10s %14s %8s\n' ffmpeg "$t_ff" "$((m_ff / 1024))" -
printf '%-10s %10s %14s %8s\n' kerfmill "$t_km" "$((m_km / 1024))" "$km_files"
echo
echo "Kerfmill is $(ratio "$t_sox" "$t_km")x faster than sox's split (target: at least 10x)"
echo "Kerfmill is $(ratio "$t_ff" "$t_km")x faster than ffmpeg's detection (target: at least 5x)"
echo "Kerfmill takes $(ratio "$t_km" "$t_cat")x the time of cat (target: at most 6x)"
echo "Kerfmill's peak memory: $((m_km / 1024)) MiB for a $((size / 1048576)) MiB session (target: at most size + 64 MiB)"
