#!/usr/bin/env bash
# Installs everything the build, the tests and the plug-in need from
# Debian's archive. Safe to run again; needs root (directly or through
# sudo) only when something is missing. With the argument "windows", also
# what the Windows cross-build, its installer and its tests under Wine need;
# with "package", what the Debian package and its test need.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    zlib1g-dev libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libgl-dev
    libgtest-dev libgmock-dev
    lv2-dev lilv-utils clang-format
    xvfb xauth xdotool imagemagick
)
if [ "${1:-}" = windows ]; then
    # MinGW-w64 with posix threads (JUCE uses std::thread), zlib built for
    # it, Wine to run the tests, dpkg-dev to unpack the codecs' sources.
    # makensis for the installer, rsvg-convert for its icon.
    packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 dpkg-dev
        nsis librsvg2-bin)
fi
if [ "${1:-}" = package ]; then
    # dpkg-shlibdeps and help2man for the package; lintian, debootstrap (a
    # fresh Debian root to install it into) and desktop-file-validate to test it.
    packages+=(dpkg-dev help2man lintian debootstrap desktop-file-utils)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "Debian packages: all ${#packages[@]} installed"
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null 2>&1; then
        echo "Missing Debian packages: ${missing[*]}. Without sudo, install them as root: su -c 'apt-get install ${missing[*]}' (then run this again)." >&2
        exit 1
    fi
    as_root=(sudo)
fi

apt_install ()
{
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}
step install-deps "Installing ${#missing[@]} Debian packages: ${missing[*]}" apt_install "${missing[@]}"
