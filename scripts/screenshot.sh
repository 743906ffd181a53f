#!/usr/bin/env bash
# Starts the program under a virtual display with the given application folder, waits, and
# saves a screenshot of the screen: scripts/screenshot.sh HOME OUT.png [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
home=$1; out=$2; wait=${3:-4}
MIRELO_HOME=$home xvfb-run -a -s "-screen 0 1024x700x24" bash -c \
    "build/src/mirelo & pid=\$!; sleep $wait; import -window root '$out'; kill \$pid" 2>/dev/null
