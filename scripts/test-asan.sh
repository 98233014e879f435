#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer (the "asan"
# preset, into build-asan/) and run under a virtual X server with Mesa's OpenGL. Any memory
# error, leak of our own or undefined behaviour fails the test that caused it; leaks inside
# third-party libraries are suppressed by scripts/lsan.supp.
# ZD_TEST_JOBS sets how many tests run at once (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# ccache shares its results between checkouts in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
build="$root/build-asan"
jobs="${ZD_TEST_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset asan >/dev/null)
cmake --build "$build" --parallel "${ZD_BUILD_JOBS:-$(nproc)}"
# Libraries unloaded before the leak check (Qt plug-ins, the OpenGL driver) would leave leaks
# that no suppression can name; this keeps them loaded.
keep="$build/libzd-keep-libraries-loaded.so"
cc -shared -fPIC -O2 -o "$keep" "$root/tests/support/KeepLibrariesLoaded.c"

# Fifteen instrumented programs at once, some with a child editor of their own, fill the machine's
# memory with the default 256 MB use-after-free quarantine each; 64 MB still holds the blocks
# freed during one test step.
# This compiler's runtime takes a dynamic thread-local block whose address happens to lie a
# certain distance past a page boundary for one with an old C library's header, and reads a wrong
# range out of it; the leak checker's tracer then crashes at the program's exit ("Tracer caught
# signal 11"). The same program crashes again on every run of the same allocation pattern, so a
# run once more does not help. Not following those blocks (intercept_tls_get_addr=0) ends that;
# the static thread-local storage of every library loaded at start is still scanned.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:verify_asan_link_order=0:quarantine_size_mb=64:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp"
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
# The recorder's tests record from a private sound server's 440 Hz source; without one they skip.
# shellcheck source=scripts/sound-server.sh
. "$root/scripts/sound-server.sh"
trap stop_sound_server EXIT
start_sound_server "$XDG_RUNTIME_DIR/sound"
export LD_PRELOAD="$keep${LD_PRELOAD:+ $LD_PRELOAD}"
# The programs a test starts write their reports into a folder per test program, which fails the
# test with them (tests/support/ChildSanitizerReports.h), whatever becomes of their output.
export ZD_SANITIZER_REPORTS="$build/Testing/sanitizer-reports"
rm -rf "$ZD_SANITIZER_REPORTS"
mkdir -p "$ZD_SANITIZER_REPORTS"
xrun() { xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" "$@"; }
report="$build/Testing/asan-run.xml"
mkdir -p "$(dirname "$report")"
# Each test's whole output goes into the report (only past 4 MB is its start cut, so that a
# report at the end stays whole), so that the failures can be told apart afterwards.
if xrun ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 \
  --output-junit "$report" --test-output-size-failed 4000000 --test-output-truncation head; then
  exit 0
fi
# Only a crash of LeakSanitizer's own tracer at a process's exit runs once more, alone, and must
# pass then; every other failure stands, with or without a sanitizer report
# (scripts/sanitizer_failures.py).
set +e
again=$(python3 "$root/scripts/sanitizer_failures.py" "$report")
verdict=$?
set -e
if [ "$verdict" -ne 2 ]; then
  [ "$verdict" -eq 0 ] && echo "ctest failed, but its report names no failed test." >&2
  python3 "$root/scripts/failed_test_output.py" "$report" || true
  exit 1
fi
echo "The leak checker's tracer crashed in: $(echo "$again" | tr '\n' ' ')- running those tests once more, one at a time."
xrun ctest --test-dir "$build" --output-on-failure --rerun-failed --parallel 1 --timeout 900
# Passing alone is not the end of it: the run names each such test with its first run's words.
echo "Tests that passed only on their second run, with their first run's failure:"
python3 "$root/scripts/failed_test_output.py" "$report" || true
