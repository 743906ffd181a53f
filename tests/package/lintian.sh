#!/usr/bin/env bash
# The Debian package as Debian's own checker (lintian) sees it: no errors. Its warnings and
# notes are printed for the record.
# Usage: lintian.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
command -v lintian >/dev/null || { echo "FAIL: lintian is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
root=$(mktemp -d /tmp/mirelo-lintian.XXXXXX)
trap 'rm -rf "$root"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/out" >/dev/null 2>&1 \
    || { echo "FAIL: cpack could not make the package" >&2; exit 1; }
deb=$(ls "$root"/out/mirelo_*.deb)
# --allow-root: the test command may run as root, which lintian refuses otherwise.
status=0
lintian --allow-root --fail-on error --display-info --tag-display-limit 0 "$deb" >"$root/report" 2>&1 || status=$?
cat "$root/report"
echo "lintian: $(grep -c "^E:" "$root/report" || true) errors, $(grep -c "^W:" "$root/report" || true) warnings, $(grep -c "^I:" "$root/report" || true) notes"
[ "$status" -eq 0 ] || { echo "FAIL: lintian finds errors in $(basename "$deb")" >&2; exit 1; }
