#!/usr/bin/env bash
# The Debian package installs and starts: it is made from the build, unpacked into a scratch
# folder tree (dpkg -x, no root needed), and the installed program is started on a display of
# its own with a fresh home. It must reach the login window with its data in that home, and
# write nothing beside itself.
# Usage: installed-start.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
root=$(mktemp -d /tmp/mirelo-package.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/out" >/dev/null 2>&1 \
    || fail "cpack could not make the package"
deb=$(ls "$root"/out/mirelo_*.deb)
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"
dpkg-deb --field "$deb" Depends | grep -q libqt6sql6-sqlite || fail "Depends lacks the SQLite driver"
# Qt's own dialogs (file dialogs, print preview) take their Chinese texts from Qt's catalogues.
dpkg-deb --field "$deb" Depends | grep -q qt6-translations-l10n || fail "Depends lacks Qt's translations"
dpkg -x "$deb" "$root/tree"
for f in usr/bin/mirelo usr/lib/mirelo/mirelo-xlsread usr/share/applications/mirelo.desktop \
         usr/share/icons/hicolor/scalable/apps/mirelo.svg usr/share/mirelo/Help.html \
         usr/share/doc/mirelo/copyright usr/share/doc/mirelo/changelog.gz \
         usr/share/man/man1/mirelo.1.gz; do
    [ -e "$root/tree/$f" ] || fail "the package has no $f"
done
# The changelog's newest entry is this version (a new version needs its entry), and the manual
# page reads.
version=$(dpkg-deb --field "$deb" Version)
zcat "$root/tree/usr/share/doc/mirelo/changelog.gz" | head -n1 | grep -q "^mirelo ($version) " \
    || fail "the changelog's newest entry is not version $version"
zcat "$root/tree/usr/share/man/man1/mirelo.1.gz" | grep -q '^\.SH NAME' || fail "the manual page has no NAME"
# The program reads .xls files through its helper (usr/bin/../lib/mirelo).
"$root/tree/usr/lib/mirelo/mirelo-xlsread" "$src/tests/core/fixtures/import/goods.xls" | grep -q . \
    || fail "the installed .xls reader reads nothing"
grep -q '^Categories=Office;' "$root/tree/usr/share/applications/mirelo.desktop" || fail "not in the Office category"
ls "$root/tree/usr/share/mirelo/Reports" | grep -q . || fail "no report templates"
ls "$root/tree/usr/share/mirelo/Excel" | grep -q . || fail "no import templates"
before=$(ls -A "$root/tree/usr/bin")

# A display of its own: Xvfb picks a free number itself (a fixed number can be taken by another
# server that shares the abstract socket namespace but not /tmp) and writes it once it takes
# connections. No reset when a client leaves, so the probe cannot race the program's connection.
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$root/display" >"$root/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 300); do [ -s "$root/display" ] && break; sleep 0.1; done
n=$(head -n1 "$root/display" 2>/dev/null || true)
[ -n "$n" ] || { cat "$root/xvfb.log" >&2; fail "Xvfb did not start"; }
mkdir -p "$root/home"
env -u MIRELO_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$root/home" DISPLAY=":$n" \
    QT_QPA_PLATFORM=xcb "$root/tree/usr/bin/mirelo" >"$root/program.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 240); do
    if DISPLAY=":$n" xdotool search --name '^系统登陆$' >/dev/null 2>&1; then
        [ -d "$root/home/.local/share/Mirelo/data" ] || fail "no data folder in the user's home"
        [ "$(ls -A "$root/tree/usr/bin")" = "$before" ] || fail "the program wrote beside itself"
        echo "the installed program reached the login window (display :$n)"
        exit 0
    fi
    kill -0 "${pids[1]}" 2>/dev/null || { cat "$root/program.log" >&2; fail "the program ended before its login window"; }
    sleep 0.5
done
cat "$root/program.log" >&2
fail "no login window within 120 s"
