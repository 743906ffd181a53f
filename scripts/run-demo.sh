#!/usr/bin/env bash
# Sets up, builds and starts the program on the single-user edition. The first start creates
# the demonstration account set "默认账套"; log in as admin with an empty password.
# The application folder is run/ in this checkout (set MIRELO_HOME to use another).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export MIRELO_HOME=${MIRELO_HOME:-$PWD/run}
mkdir -p "$MIRELO_HOME"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting under xvfb-run (set DISPLAY to see the window)." >&2
    exec xvfb-run -a -s "-screen 0 1280x800x24" build/src/mirelo
fi
exec build/src/mirelo
