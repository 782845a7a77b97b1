#!/usr/bin/env bash
# Shows that the working tree writes the same bytes as an earlier revision:
# builds OLD_REV (in a temporary git worktree) and the working tree, then
#  - makes five sessions with sox (16-bit stereo 44.1 kHz, 24-bit mono 48 kHz,
#    8-bit mono 22.05 kHz, a 24-bit stereo AIFF, 24-bit stereo 96 kHz; plucked
#    and sine notes with silence between), runs the whole cut (bench_cut:
#    load, overview, detection at the default sliders, drawing, every region
#    written next to the session) on a copy of them with each build, and
#    compares the two folders with diff -r;
#  - runs bench/output_dump (the region writer with its fades and names, the
#    WAV tools, the reader, the conversions and the normaliser at 8, 16, 20 and
#    24 bits; the program is copied into the old worktree to be built there)
#    with each build and compares its two folders with diff -r.
# Prints how many files are identical; exits non-zero when any differs.
#
#   scripts/compare-outputs.sh OLD_REV      (JOBS=N sets the build's jobs, default 4)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 1 ] || { echo "usage: $0 OLD_REV" >&2; exit 2; }
old_rev=$(git -C "$here" rev-parse --verify "$1^{commit}")
jobs=${JOBS:-4}

bash "$here/scripts/ensure-packages.sh" cmake ninja-build qt6-base-dev sox libsox-fmt-all

source "$here/scripts/old-and-new-builds.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/kerfmill-compare-outputs-XXXXXX")
cleanup() {
  remove_old_worktree "$here" "$work"
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Building $old_rev (old) and the working tree (new)"
build_old_and_new "$here" "$old_rev" "$work" "$jobs" output_dump \
  "kerfmill_common kerfmill_session kerfmill_detection kerfmill_export" bench_cut output_dump
# bench_cut starts a (windowless) Qt application: a private runtime folder.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

echo "== Making the sessions with sox"
mkdir -p "$work/sessions"
make_session() {  # name rate bits channels
  local name=$1 rate=$2 bits=$3 channels=$4 d="$work/notes"
  rm -rf "$d" && mkdir -p "$d"
  local f=(-r "$rate" -b "$bits" -c "$channels")
  sox -n "${f[@]}" "$d/a.wav" synth 1.2 pluck 220 fade q 0.005 1.2 0.9 gain -3
  sox -n "${f[@]}" "$d/b.wav" synth 0.9 sine 440 fade q 0.01 0.9 0.5 gain -6
  sox -n "${f[@]}" "$d/c.wav" synth 1.6 pluck 330 fade q 0.005 1.6 1.2
  sox -n "${f[@]}" "$d/d.wav" synth 0.7 sine 660 fade q 0.01 0.7 0.4 gain -20
  sox -n "${f[@]}" "$d/gap.wav" trim 0 0.8
  sox "$d/gap.wav" "$d/a.wav" "$d/gap.wav" "$d/b.wav" "$d/gap.wav" "$d/c.wav" "$d/gap.wav" \
    "$d/d.wav" "$d/gap.wav" "$d/a.wav" "$d/gap.wav" "$work/sessions/$name"
}
make_session s16-stereo-44k.wav 44100 16 2
make_session s24-mono-48k.wav 48000 24 1
make_session s8-mono-22k.wav 22050 8 1
make_session s24-stereo-44k.aif 44100 24 2
make_session s24-stereo-96k.wav 96000 24 2
rm -rf "$work/notes"

status=0
# compare WHAT DIR_OLD DIR_NEW: diff -r, then the count of identical files.
compare() {
  local what=$1 a=$2 b=$3 total differing
  total=$(find "$a" "$b" -type f -printf '%P\n' | sort -u | wc -l)
  differing=$( (diff -rq "$a" "$b" || true) | wc -l)
  if diff -r "$a" "$b" >/dev/null; then
    echo "$what: $total of $total files identical (diff -r \"$a\" \"$b\")"
  else
    echo "$what: $((total - differing)) of $total files identical, $differing differ:"
    diff -rq "$a" "$b" | head -40 || true
    status=1
  fi
}

echo "== The whole cut of each session"
for side in old new; do
  mkdir -p "$work/cut-$side"
  cp "$work"/sessions/* "$work/cut-$side/"
  for s in "$work/cut-$side"/s*; do
    out=$("$work/build-$side/bench/bench_cut" "$s") || { echo "bench_cut failed on $s ($side): $out" >&2; exit 1; }
    echo "  $side $(basename "$s"): $(head -1 <<<"$out")"
  done
done
compare "whole cut" "$work/cut-old" "$work/cut-new"

echo "== The writer, the WAV tools, the reader, the conversions and the normaliser"
for side in old new; do
  echo "  $side: $("$work/build-$side/bench/output_dump" "$work/dump-$side")"
done
compare "output dump" "$work/dump-old" "$work/dump-new"

exit $status
