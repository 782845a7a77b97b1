#!/usr/bin/env bash
# End-to-end speed of a whole cut, against the tools a user would otherwise
# pick. Makes a one-hour 24-bit stereo 48 kHz session (about 1 GiB) of notes
# of known lengths between silences with sox, then times, from the page cache,
# RUNS rounds in which every tool runs once, one after the other:
#   cat         reading the file once (the floor)
#   cp          copying it: the same bytes read and written once, one thread
#   sox         splitting it into one file per note (silence ... : newfile : restart)
#   ffmpeg      silencedetect on it (detection only)
#   kerfmill-1  the whole cut with KERFMILL_THREADS=1 (no worker threads)
#   kerfmill    the whole cut with the default worker pool
# The whole cut is bench_cut: load, overview, detection at the default
# sliders, drawing, and writing every region, the core operations in the order
# the main window runs them. Prints each tool's minimum, median and maximum
# wall time and peak memory, Kerfmill's ratios against the targets, and the
# machine's load before and after, since other work on the machine shows in
# every figure.
#
#   bench/compare.sh [RUNS]      (default 7 rounds; needs about 4 GiB in $TMPDIR)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs=${1:-7}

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
rm -f n1.wav n2.wav n3.wav gap.wav
notes=$i
size=$(stat -c %s session.wav)
echo "session.wav: $size bytes, $notes notes"
mkdir -p sox

# The tools: name, the command, what removes its output again (right after
# each run, outside the timing, so that no tool's written files are still
# waiting for the disk while the next tool runs), and where its standard
# output goes (cat's is the file itself: /dev/null).
tools=(cat cp sox ffmpeg kerfmill-1 kerfmill)
declare -A clean command output files
command[cat]="cat session.wav"
clean[cat]=":"
command[cp]="cp session.wav copy.wav"
clean[cp]="rm -f copy.wav"
command[sox]="sox session.wav sox/note.wav silence 1 0.05 1% 1 1.0 1% : newfile : restart"
clean[sox]="rm -f sox/*"
command[ffmpeg]="ffmpeg -hide_banner -nostats -i session.wav -af silencedetect=noise=-40dB:d=1 -f null -"
clean[ffmpeg]=":"
command[kerfmill-1]="env KERFMILL_THREADS=1 $cut_tool session.wav"
clean[kerfmill-1]="rm -f session_*.wav"
command[kerfmill]="env -u KERFMILL_THREADS $cut_tool session.wav"
clean[kerfmill]="rm -f session_*.wav"
for name in "${tools[@]}"; do output[$name]="out.$name"; done
output[cat]=/dev/null

# One run of a tool: appends its wall time (s) to times.NAME and its peak
# resident memory (KiB) to peak.NAME; keeps its output of the last run.
run_once() {
  local name=$1 t0 t1
  t0=$(date +%s%N)
  # shellcheck disable=SC2086
  /usr/bin/time -o "mem.$name" -f "%M" ${command[$name]} >"${output[$name]}" 2>&1 ||
    { echo "failed: ${command[$name]}" >&2; exit 1; }
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }' >>"times.$name"
  tail -1 "mem.$name" >>"peak.$name"
  case $name in
    sox) files[$name]=$(ls sox 2>/dev/null | wc -l || true) ;;
    kerfmill*) files[$name]=$(ls session_*.wav 2>/dev/null | wc -l || true) ;;
    *) files[$name]=- ;;
  esac
  eval "${clean[$name]}"
}

# min median max of a file of numbers.
stats() {
  sort -n "$1" | awk '{a[NR]=$1} END {m = (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.3f %.3f %.3f\n", a[1], m, a[NR]}'
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
cat session.wav >/dev/null  # into the page cache
echo "Timing ($runs rounds, each tool once per round)..."
for round in $(seq 1 "$runs"); do
  for name in "${tools[@]}"; do run_once "$name"; done
  echo "  round $round done"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

declare -A tmin tmed tmax peak
for name in "${tools[@]}"; do
  read -r tmin[$name] tmed[$name] tmax[$name] < <(stats "times.$name")
  peak[$name]=$(sort -n "peak.$name" | tail -1)
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }'; }
ratio2() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo
echo "Machine: $(nproc) processors; load average before $load_before, after $load_after"
printf '%-11s %8s %8s %8s %10s %6s\n' tool "min s" "median s" "max s" "peak MiB" files
for name in "${tools[@]}"; do
  printf '%-11s %8s %8s %8s %10s %6s\n' "$name" "${tmin[$name]}" "${tmed[$name]}" "${tmax[$name]}" \
    "$((peak[$name] / 1024))" "${files[$name]}"
done
echo
echo "Every run, in round order (s):"
for name in "${tools[@]}"; do printf '  %-11s %s\n' "$name" "$(tr '\n' ' ' <"times.$name")"; done
echo
echo "Phases of the last runs:"
echo "  kerfmill-1: $(tail -1 out.kerfmill-1)"
echo "  kerfmill:   $(tail -1 out.kerfmill)"
echo
t_km=${tmed[kerfmill]}
echo "Kerfmill is $(ratio "${tmed[sox]}" "$t_km")x faster than sox's split (target: at least 20x)"
echo "Kerfmill is $(ratio "${tmed[ffmpeg]}" "$t_km")x faster than ffmpeg's detection"
echo "Kerfmill takes $(ratio2 "$t_km" "${tmed[cat]}")x the time of cat (target: at most 2.5x)"
echo "Kerfmill takes $(ratio2 "$t_km" "${tmed[cp]}")x the time of cp (target: below 1)"
echo "Kerfmill's worst run is $(ratio2 "${tmax[kerfmill]}" "$t_km")x its median (target: at most 1.5x)"
echo "The worker pool makes the cut $(ratio "${tmed[kerfmill-1]}" "$t_km")x faster than one thread"
echo "Kerfmill's peak memory: $((peak[kerfmill] / 1024)) MiB for a $((size / 1048576)) MiB session (target: at most size + 64 MiB)"
