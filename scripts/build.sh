#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache).
# MIRELO_WERROR=1 (the test command sets it) fails the build when the compiler or linker warns.
# It reads the build's output rather than adding -Werror, so a user's own build on a newer
# compiler never stops on a new warning, and switching it on or off rebuilds nothing. It sees
# what this run compiles: every file on a fresh clone (CI), the changed ones in a rebuild
# (ccache replays the warnings of an object it had cached).
set -euo pipefail
cd "$(dirname "$0")/.."
build_type=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
if [ "${MIRELO_WERROR:-0}" = 1 ]; then
    log=$(mktemp /tmp/mirelo-build.XXXXXX)
    trap 'rm -f "$log"' EXIT
    cmake --build build -j "$(nproc)" 2>&1 | tee "$log"
    if grep -q -E '(^|[: ])warning:' "$log"; then
        echo "The build printed compiler warnings (MIRELO_WERROR=1):" >&2
        grep -E '(^|[: ])warning:' "$log" >&2
        exit 1
    fi
else
    cmake --build build -j "$(nproc)"
fi
