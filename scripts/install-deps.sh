#!/usr/bin/env bash
# Installs the Debian 12 packages the program needs to build, run and test.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config ccache zlib1g-dev qt6-base-dev qt6-serialport-dev
    qt6-svg-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n libzint-dev
    libxlsxwriter-dev liborcus-dev libfreexl-dev libsodium-dev libpq-dev libsqlite3-dev postgresql openssl xvfb xauth
    fonts-noto-cjk fonts-wqy-microhei poppler-utils zbar-tools
    dpkg-dev file xdotool lintian)
# The fuzz build (scripts/fuzz.sh): clang with libFuzzer and the sanitizers' runtimes.
packages+=(clang-14 libclang-rt-14-dev llvm-14)
# The naming check (scripts/check-names.sh): clang-tidy, and python3 for its compile database.
packages+=(clang-tidy python3)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
