#!/usr/bin/env bash
# A picture of the real main window with a session loaded and its regions
# drawn, taken on a virtual X display (no desktop needed):
#   scripts/screenshot.sh [OUTPUT.png]        (default: docs/screenshot.png)
# It makes a session of eight plucked notes with sox, starts ./run.sh on it
# under Xvfb with a private settings folder, waits for the main window,
# captures it with ImageMagick's import and ends the program again.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$here/docs/screenshot.png}")"
bash "$here/scripts/ensure-packages.sh" xvfb x11-utils imagemagick sox

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
session="$work/Plucked notes.wav"

# Eight notes of different pitch and length, each followed by silence.
parts=()
i=0
for note in C3:1.6 E3:1.2 G3:1.0 C4:1.4 E4:0.8 G4:1.1 C5:0.6 E5:1.8; do
  name="${note%%:*}" length="${note##*:}"
  sox -D -n -r 44100 -b 16 -c 2 "$work/n$i.wav" synth "$length" pluck "$name" vol 0.8 fade 0 "$length" 0.3
  sox -D -n -r 44100 -b 16 -c 2 "$work/s$i.wav" trim 0 0.7
  parts+=("$work/n$i.wav" "$work/s$i.wav")
  i=$((i + 1))
done
sox -D -n -r 44100 -b 16 -c 2 "$work/lead.wav" trim 0 0.5
sox -D "$work/lead.wav" "${parts[@]}" "$session"

# Build first, so that the wait below is only for the window.
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target kerfmill

# A private runtime folder too: a Kerfmill that already runs for this user
# would otherwise be handed the session, and this start would end at once.
mkdir -m 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" SESSION="$session" OUT="$out" HERE="$here"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  "$HERE/run.sh" "$SESSION" >/dev/null 2>&1 &
  pid=$!
  id=""
  for _ in $(seq 1 300); do
    id="$(xwininfo -root -tree 2>/dev/null | awk "/\"Kerfmill [0-9]/ { print \$1; exit }")"
    [ -n "$id" ] && break
    sleep 0.2
  done
  if [ -z "$id" ]; then kill "$pid" 2>/dev/null || true; echo "no main window appeared" >&2; exit 1; fi
  sleep 1  # the first paint
  import -window "$id" "$OUT"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
'
echo "wrote $out"
