#!/usr/bin/env bash
# Runs the Windows build's tests under Wine on a virtual display, in a Wine
# prefix of their own: one wineserver runs for the whole run and CTest starts
# each test program once (build-windows/ registers one test per program).
# The renderer's output is compared with the Linux renderer's, which this
# builds in build/ when it is missing. Then the installer is tested, in a
# Wine prefix of its own (test-installer.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

# Re-run inside a virtual display of our own: JUCE opens windows (hidden
# ones too), and Wine draws them through X.
if [ -z "${RIGMONT_ON_VIRTUAL_DISPLAY:-}" ]; then
    exec env RIGMONT_ON_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

export CCACHE_BASEDIR="$PWD"
source scripts/steps.sh
log_dir="$PWD/build-windows/logs"
mkdir -p "$log_dir"

source scripts/windows/wine.sh

if [ ! -f build/rigmont-render ]; then
    RIGMONT_WERROR="${RIGMONT_WERROR:-}" bash scripts/build.sh rigmont-render
fi
references="$PWD/build-windows/linux-renders"
step windows-references "Rendering the demo phrase and the 16 factory presets with the Linux renderer" \
    bash scripts/windows/render-references.sh build/rigmont-render "$references"
export RIGMONT_LINUX_RENDERS="$references"

trap stop_wine EXIT
step windows-wine "Starting Wine (prefix build-windows/wine/)" start_wine

step test-windows "Testing build-windows/ under Wine (each test program once)" \
    ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
grep "tests passed" "$log_dir/test-windows.log" | sed 's/^/    /'
stop_wine

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)"
bash scripts/windows/test-installer.sh "out/windows/Velmor-Rigmont-$version-setup.exe" \
    build-windows/package/Velmor-Rigmont "$references"
