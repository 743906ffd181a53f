#!/usr/bin/env bash
# Sets up, builds and makes the Debian package of the program; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
scripts/build.sh >&2
out=${1:-$PWD/build/package}
mkdir -p "$out"
cpack --config build/CPackConfig.cmake -G DEB -B "$out" >&2
ls -t "$out"/mirelo_*.deb | head -n 1
