#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: packages, configure, build, a check that
# every source is formatted, then every test under a virtual X server with Mesa's OpenGL.
# `bash scripts/test.sh asan` does the same with the sanitizer build (scripts/test-asan.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${1:-}" = "asan" ]; then
  exec "$root/scripts/test-asan.sh"
fi
build="$root/build"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build"
"$root/scripts/format.sh" --check
# The particle textures the editor ships, in the texture folder a run from the build folder uses.
python3 "$root/scripts/make_particle_textures.py" "$build/run/Textures"
# And its environment maps, in the environment map folder beside it.
bash "$root/scripts/make_environment_maps.sh" "$build/run/EnvironmentMaps"

export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
# The recorder's tests record from a private sound server's 440 Hz source; without one they skip.
# shellcheck source=scripts/sound-server.sh
. "$root/scripts/sound-server.sh"
trap stop_sound_server EXIT
start_sound_server "$XDG_RUNTIME_DIR/sound"
report="$build/Testing/test-run.xml"
mkdir -p "$(dirname "$report")"
# -noreset: by default the X server resets whenever its last client leaves, and a test program
# that connects during that reset is dropped ("could not connect to display", an abort). With
# one process per test and several in parallel the server would reset thousands of times a run.
if xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600 \
  --output-junit "$report"; then
  exit 0
fi
# With every core running a test program, all of them on one X server, a test now and then
# misses a wait or loses the pointer or the focus to another program. The failed tests run once
# more, one at a time, and must pass then; a fault of the code fails again and stands.
echo "Running the failed tests once more, one at a time."
if xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
  ctest --test-dir "$build" --output-on-failure --rerun-failed --parallel 1 --timeout 600; then
  # A test that passes only alone still has a fault to find (a race, a missed wait or repaint):
  # the run ends by naming each, with what its first run said.
  echo "Tests that passed only on their second run, with their first run's failure:"
  python3 "$root/scripts/failed_test_output.py" "$report" || true
  exit 0
fi
# The failed tests' own words again, after the run's summary, where a reader of its end sees them.
python3 "$root/scripts/failed_test_output.py" "$report" || true
exit 1
