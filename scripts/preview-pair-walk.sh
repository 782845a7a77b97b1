#!/usr/bin/env bash
# Walks the "Preview" pair under a real window manager: starts the program on
# a virtual X display (Xvfb) with openbox, on a session made with sox, moves
# the main window to several places and presses "Preview" a few times at
# each, then checks after every press that
#   - both the preview and Zoom Start are shown,
#   - Zoom Start lies right below the preview (same left edge, its frame
#     starting 0 to 20 pixels below the preview's),
#   - both frames lie inside the screen's work area,
#   - a press after the first at a place moved nothing.
# At each place it also closes Zoom Start alone, steps to the next region in
# the preview (which makes Zoom Start again), and checks that the new one lies
# below the preview and follows it when the main window moves; at every other
# place it then closes the preview, so that the next place's first press
# makes both windows anew.
#   scripts/preview-pair-walk.sh [PRESSES_PER_PLACE] [PICTURE_FOLDER]
# Needs a built program (build/src/kerfmill, or $KERFMILL_BIN). Not part of
# the tests: it needs an X server and a window manager. Exits 1 when any
# press or any Zoom Start made again was placed wrong.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
presses="${1:-4}"
pictures="${2:-}"
bin="${KERFMILL_BIN:-$here/build/src/kerfmill}"
[ -x "$bin" ] || { echo "no program at $bin: build first" >&2; exit 2; }
bash "$here/scripts/ensure-packages.sh" xvfb openbox xdotool x11-utils imagemagick sox
[ -n "$pictures" ] && mkdir -p "$pictures"

work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A session of six notes, each followed by silence.
parts=()
i=0
for note in C3:0.8 E3:0.6 G3:0.7 C4:0.5 E4:0.6 G4:0.8; do
  sox -D -n -r 44100 -b 16 -c 2 "$work/n$i.wav" synth "${note##*:}" pluck "${note%%:*}" vol 0.8 fade 0 "${note##*:}" 0.2
  sox -D -n -r 44100 -b 16 -c 2 "$work/s$i.wav" trim 0 0.6
  parts+=("$work/n$i.wav" "$work/s$i.wav")
  i=$((i + 1))
done
sox -D -n -r 44100 -b 16 -c 2 "$work/lead.wav" trim 0 0.4
sox -D "$work/lead.wav" "${parts[@]}" "$work/walk.wav"

# A display of our own, a window manager on it, and the program with private
# settings and runtime folders (a running Kerfmill would take the session).
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
mkdir -m 700 "$work/runtime"
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$bin" "$work/walk.wav" \
  >"${WALK_PROGRAM_LOG:-$work/program.log}" 2>&1 &
pids+=($!)

window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
main=""
for _ in $(seq 1 300); do
  main="$(window '^Kerfmill [0-9]')"
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || { echo "no main window appeared" >&2; cat "${WALK_PROGRAM_LOG:-$work/program.log}" >&2; exit 2; }

# The work area (no panels here: the whole screen).
read -r ax ay aw ah < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g' | awk '{ print $1, $2, $3, $4 }')

# "x y w h" of the frame of window $1 (its content plus the window manager's
# frame extents), or "hidden" while it is not shown, or "gone".
frame() {
  local info ext x y w h l r t b
  info="$(xwininfo -id "$1" 2>/dev/null)" || { echo gone; return; }
  grep -q 'Map State: IsViewable' <<<"$info" || { echo hidden; return; }
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/Width:/ { print $2 }' <<<"$info")
  h=$(awk '/Height:/ { print $2 }' <<<"$info")
  ext="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)"
  read -r l r t b <<<"${ext:-0 0 0 0}"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# The windows of the pair as they are now.
preview="" zoom=""
findPair() {
  preview="$(window '^Preview$')"
  zoom="$(window '^Zoom Start$')"
}
state() {
  findPair
  echo "main $(frame "$main") | preview ${preview:+$(frame "$preview")} | zoom ${zoom:+$(frame "$zoom")}"
}
# Waits until the windows have not moved for a second (at most 10 seconds),
# so that a late move of the window manager or of the program is seen.
settle() {
  local last="" now same=0
  for _ in $(seq 1 100); do
    now="$(state)"
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 10 ] && break
    else
      same=0
      last="$now"
    fi
    sleep 0.1
  done
  findPair
}

# Checks the pair now; prints the reasons it is wrong, nothing when right.
checkPair() {
  local p z px py pw ph zx zy zw zh gap
  p="${preview:+$(frame "$preview")}" z="${zoom:+$(frame "$zoom")}"
  [[ "$p" =~ ^-?[0-9] ]] || { echo "preview not shown"; return; }
  [[ "$z" =~ ^-?[0-9] ]] || { echo "zoom start not shown"; return; }
  read -r px py pw ph <<<"$p"
  read -r zx zy zw zh <<<"$z"
  gap=$((zy - (py + ph)))
  [ "$zx" -eq "$px" ] || echo "zoom start left $zx, preview left $px"
  [ $gap -ge 0 ] && [ $gap -le 20 ] || echo "zoom start $gap px below the preview"
  inside "preview" $px $py $pw $ph
  inside "zoom start" $zx $zy $zw $zh
}
inside() {
  [ "$2" -ge "$ax" ] && [ "$3" -ge "$ay" ] && [ $(($2 + $4)) -le $((ax + aw)) ] && [ $(($3 + $5)) -le $((ay + ah)) ] ||
    echo "$1 past the screen's edge"
}

# The "Preview" button (344, 519, 99 by 22 in the window's content, which
# lies below the menu bar and ends at the window's bottom).
pressPreview() {
  local h
  h=$(xwininfo -id "$main" | awk '/Height:/ { print $2 }')
  xdotool mousemove --window "$main" $((344 + 49)) $((h - 640 + 519 + 11)) click 1
}

# Moves the main window's frame to $1,$2. What xdotool asks for and where the
# window manager puts the frame differ by the frame's extents, so the move is
# corrected by what came of it.
moveMain() {
  local qx=$1 qy=$2 fx fy
  for _ in 1 2 3 4; do
    xdotool windowmove "$main" "$qx" "$qy"
    settle
    read -r fx fy _ _ <<<"$(frame "$main")"
    [ "$fx" -eq "$1" ] && [ "$fy" -eq "$2" ] && return
    qx=$((qx + $1 - fx)) qy=$((qy + $2 - fy))
  done
}

read -r _ _ mw mh <<<"$(frame "$main")"
# Inside the screen, at its edges, and partly past them as a user can drag
# it, with its "Preview" button on the screen.
places=("top left:0 0" "middle:450 200" "right edge:$((ax + aw - mw)) 60" "bottom:200 $((ay + ah - mh))"
  "bottom right corner:$((ax + aw - mw)) $((ay + ah - mh))"
  "partly past the bottom right:$((ax + aw - 690)) $((ay + ah - 600))" "partly past the left:-300 100"
  "partly past the bottom:300 $((ay + ah - 600))")
right=0 total=0 remadeRight=0 remadeTotal=0 shot=0
for entry in "${places[@]}"; do
  name="${entry%%:*}"
  read -r x y <<<"${entry#*:}"
  moveMain "$x" "$y"
  before=""
  for n in $(seq 1 "$presses"); do
    pressPreview
    settle
    total=$((total + 1))
    now="$(state)"
    faults="$(checkPair)"
    pair="${now#*| }"
    if [ -n "$before" ] && [ "$pair" != "$before" ]; then faults+="${faults:+; }moved by press $n (was $before)"; fi
    before="$pair"
    if [ -z "$faults" ]; then
      right=$((right + 1))
      echo "$name, press $n: right   ($now)"
    else
      echo "$name, press $n: WRONG: ${faults//$'\n'/; }   ($now)"
    fi
    if [ -n "$pictures" ]; then
      shot=$((shot + 1))
      import -window root "$pictures/press-$(printf %02d $shot).png"
    fi
  done

  # Zoom Start closed alone, made again by the next region, then the main
  # window moved: the new one is below the preview and moves with it.
  remadeTotal=$((remadeTotal + 1))
  faults=""
  findPair
  if [ -n "$zoom" ] && [ -n "$preview" ]; then
    xdotool windowactivate --sync "$zoom" key alt+F4
    settle
    [ -z "$zoom" ] || faults="zoom start not closed"
    # The last region, then the first, and so on: always another one.
    key=End
    [ $((remadeTotal % 2)) -eq 1 ] || key=Home
    xdotool windowactivate --sync "$preview" key "$key"
    settle
    faults+="$(checkPair)"
    if [ -z "$faults" ]; then
      read -r px0 py0 _ _ <<<"$(frame "$preview")"
      read -r zx0 zy0 _ _ <<<"$(frame "$zoom")"
      read -r mx0 my0 _ _ <<<"$(frame "$main")"
      dx=-40 dy=-30
      moveMain $((mx0 + dx)) $((my0 + dy))
      read -r mx1 my1 _ _ <<<"$(frame "$main")"
      read -r px1 py1 _ _ <<<"$(frame "$preview")"
      read -r zx1 zy1 _ _ <<<"$(frame "$zoom")"
      mdx=$((mx1 - mx0)) mdy=$((my1 - my0))
      [ $((px1 - px0)) -eq $mdx ] && [ $((py1 - py0)) -eq $mdy ] || faults+="preview did not follow the main window; "
      [ $((zx1 - zx0)) -eq $mdx ] && [ $((zy1 - zy0)) -eq $mdy ] ||
        faults+="zoom start made again did not follow (moved $((zx1 - zx0)),$((zy1 - zy0)), main $mdx,$mdy)"
    fi
  else
    faults="no pair to start from"
  fi
  [ -z "$pictures" ] || import -window root "$pictures/remade-$(printf %02d $remadeTotal).png"
  if [ -z "$faults" ]; then
    remadeRight=$((remadeRight + 1))
    echo "$name, Zoom Start made again: right   ($(state))"
  else
    echo "$name, Zoom Start made again: WRONG: ${faults//$'\n'/; }   ($(state))"
  fi

  # Every other place starts with a preview made anew by its first press.
  if [ $((remadeTotal % 2)) -eq 1 ]; then
    findPair
    [ -z "$preview" ] || xdotool windowactivate --sync "$preview" key alt+F4
    settle
  fi
done

echo "$right of $total presses placed right (${#places[@]} places, $presses presses each)"
echo "$remadeRight of $remadeTotal Zoom Starts made again placed below the preview and following it"
[ "$right" -eq "$total" ] && [ "$remadeRight" -eq "$remadeTotal" ]
