# Sourced by test.sh: starts a PulseAudio daemon with a null sink in a private
# runtime folder, so playback tests have a real audio server and no sound card.
# Works as root too (the daemon runs as the calling user, never system-wide).
# By hand:  source scripts/test-audio.sh; start_test_audio; ctest ...; stop_test_audio
#
# A null sink that nothing plays to sits idle, and its monitor then delivers
# nothing; the first stream then finds it rendering up to two seconds ahead.
# A silent low-latency stream keeps it running close to real time, so that
# what the tests record from the monitor follows the clock.
start_test_audio() {
  local latency
  command -v pulseaudio >/dev/null || return 0
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/kerfmill-audio-XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  unset PULSE_SERVER
  # The socket lives in a folder only this user can enter, so clients need no
  # cookie (the tests move XDG_CONFIG_HOME, where a client looks for one).
  pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-null-sink sink_name=kerfmill_null rate=48000" \
    --load="module-always-sink" >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || return 0
  pactl set-default-sink kerfmill_null >/dev/null 2>&1 || true

  if command -v pacat >/dev/null; then
    pacat -d kerfmill_null --raw --format=s16le --rate=48000 --channels=2 --latency-msec=10 \
      /dev/zero >/dev/null 2>&1 &
    KERFMILL_AUDIO_KEEPER_PID=$!
    # Wait (at most 5 s) until the sink has played off what it rendered ahead.
    for _ in $(seq 1 50); do
      latency=$(pactl list sinks 2>/dev/null | awk '/^[[:space:]]*Latency:/ {print $2; exit}' || true)
      case "$latency" in '' | *[!0-9]*) ;; *) [ "$latency" -lt 100000 ] && break ;; esac
      sleep 0.1
    done
  fi
  export KERFMILL_TEST_AUDIO=1
}

stop_test_audio() {
  if [ -n "${KERFMILL_AUDIO_KEEPER_PID:-}" ]; then
    kill "$KERFMILL_AUDIO_KEEPER_PID" 2>/dev/null || true
    wait "$KERFMILL_AUDIO_KEEPER_PID" 2>/dev/null || true
    KERFMILL_AUDIO_KEEPER_PID=
  fi
  [ -n "${XDG_RUNTIME_DIR:-}" ] || return 0
  case "$XDG_RUNTIME_DIR" in
    /tmp/kerfmill-audio-*)
      pulseaudio --kill >/dev/null 2>&1 || true
      rm -rf "$XDG_RUNTIME_DIR"
      unset KERFMILL_TEST_AUDIO
      ;;
  esac
}
