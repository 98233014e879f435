#!/usr/bin/env bash
# Runs the benchmark of every interactive speed goal and prints one line per goal: the figure,
# the goal, held or not held, and the load average beside it (see bench/run_goals.py).
#   bench/run-goals.sh [--quick] [--build DIR] [--only WORD] [--log FILE] [--list]
# The benchmark programs are built first: ninja -C build $(ninja -C build -t targets all | grep -o '^bench_[a-z0-9_]*')
# Without a display the run starts a virtual X server with Mesa's OpenGL.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    XDG_RUNTIME_DIR="$(mktemp -d)"
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" python3 "$here/run_goals.py" "$@"
fi
exec python3 "$here/run_goals.py" "$@"
