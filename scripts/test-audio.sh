# Sourced by test.sh: starts a PulseAudio daemon with a null sink in a private
# runtime folder, so playback tests have a real audio server and no sound card.
start_test_audio() {
  command -v pulseaudio >/dev/null || return 0
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/kerfmill-audio-XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  unset PULSE_SERVER
  pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
    --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=kerfmill_null rate=48000" \
    --load="module-always-sink" >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  if pactl info >/dev/null 2>&1; then
    pactl set-default-sink kerfmill_null >/dev/null 2>&1 || true
    export KERFMILL_TEST_AUDIO=1
  fi
}

stop_test_audio() {
  [ -n "${XDG_RUNTIME_DIR:-}" ] || return 0
  pulseaudio --kill >/dev/null 2>&1 || true
  case "$XDG_RUNTIME_DIR" in /tmp/kerfmill-audio-*) rm -rf "$XDG_RUNTIME_DIR" ;; esac
}
