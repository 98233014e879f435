# A private PulseAudio sound server for a test run, sourced by scripts/test.sh and
# scripts/test-asan.sh. It runs as a user daemon even under root (CI), with its own runtime
# folder and socket, a null sink for sound played and a 440 Hz sine source as the default
# input, so the recorder's real sound input has something known to record.
#
#   start_sound_server <folder>   starts it; on success exports PULSE_SERVER and friends and
#                                 ZD_TEST_SOUND_INPUT (the sine source's name); on failure says
#                                 why, exports nothing and returns 0, so the tests that need a
#                                 sound input skip instead of failing
#   stop_sound_server             ends it (safe to call when none was started)

zd_sound_server_pid=""

start_sound_server() {
  local dir="$1"
  local socket="$dir/native"
  mkdir -p "$dir/run" "$dir/state"
  chmod 700 "$dir" "$dir/run" "$dir/state"
  if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v pactl >/dev/null 2>&1; then
    echo "No sound server for the tests: pulseaudio or pactl is not installed; the tests that record skip."
    return 0
  fi
  # Clients never start a server of their own, whatever the user's configuration says.
  printf 'autospawn = no\n' >"$dir/client.conf"
  # The sine source is loaded before the null sink, so it is the first input as well as the
  # default one.
  env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    PULSE_RUNTIME_PATH="$dir/run" PULSE_STATE_PATH="$dir/state" PULSE_COOKIE="$dir/cookie" \
    pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes --log-target="file:$dir/pulseaudio.log" \
    -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
    -L "module-sine-source source_name=zd_test_sine rate=48000 frequency=440" \
    -L "module-null-sink sink_name=zd_test_null" \
    >"$dir/pulseaudio.out" 2>&1 </dev/null &
  zd_sound_server_pid=$!
  local ready=""
  for _ in $(seq 100); do
    if ! kill -0 "$zd_sound_server_pid" 2>/dev/null; then
      break
    fi
    if PULSE_SERVER="unix:$socket" PULSE_CLIENTCONFIG="$dir/client.conf" timeout 5 pactl info >/dev/null 2>&1; then
      ready=1
      break
    fi
    sleep 0.2
  done
  if [ -z "$ready" ] || ! PULSE_SERVER="unix:$socket" PULSE_CLIENTCONFIG="$dir/client.conf" \
    timeout 5 pactl set-default-source zd_test_sine >/dev/null 2>&1; then
    echo "No sound server for the tests: pulseaudio did not start; the tests that record skip. Its log:"
    cat "$dir/pulseaudio.out" "$dir/pulseaudio.log" 2>/dev/null | tail -n 20 || true
    stop_sound_server
    return 0
  fi
  export PULSE_SERVER="unix:$socket" PULSE_CLIENTCONFIG="$dir/client.conf" PULSE_COOKIE="$dir/cookie"
  export ZD_TEST_SOUND_INPUT=zd_test_sine
  echo "Sound server for the tests at $PULSE_SERVER, input $ZD_TEST_SOUND_INPUT (440 Hz)."
}

stop_sound_server() {
  if [ -n "$zd_sound_server_pid" ]; then
    kill "$zd_sound_server_pid" 2>/dev/null || true
    wait "$zd_sound_server_pid" 2>/dev/null || true
    zd_sound_server_pid=""
  fi
}
