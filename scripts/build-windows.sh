#!/usr/bin/env bash
# Cross-builds the plug-in (VST3), the standalone app and the renderer for
# 64-bit Windows with Debian's MinGW-w64 in build-windows/, packs them into
# a zip and an installer (NSIS) in out/windows/, and runs the tests under
# Wine, the installer's among them.
#   --no-tests  build and pack only
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=1
[ "${1:-}" = --no-tests ] && run_tests=0

bash scripts/install-deps.sh windows
export CCACHE_BASEDIR="$PWD"
source scripts/steps.sh
log_dir="$PWD/build-windows/logs"
mkdir -p "$log_dir"
jobs="${RIGMONT_JOBS:-$(nproc)}"

# A machine whose packages were installed by hand may still miss one.
for tool in x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
    x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 wine:wine \
    dpkg-source:dpkg-dev xvfb-run:xvfb makensis:nsis rsvg-convert:librsvg2-bin convert:imagemagick; do
    if ! command -v "${tool%%:*}" > /dev/null 2>&1; then
        echo "Missing Debian package ${tool#*:} (no ${tool%%:*}): install it with apt-get install ${tool#*:}" >&2
        exit 1
    fi
done
if [ ! -f /usr/x86_64-w64-mingw32/lib/libz.a ]; then
    echo "Missing Debian package libz-mingw-w64-dev (no /usr/x86_64-w64-mingw32/lib/libz.a): install it with apt-get install libz-mingw-w64-dev" >&2
    exit 1
fi

toolchain="$PWD/cmake/MinGW-w64.toolchain.cmake"
libraries="$PWD/build-windows/libraries"
step windows-libraries "Building the static Windows libraries (FLAC, Ogg, Vorbis, libpng, libjpeg, GoogleTest) from Debian's sources" \
    env RIGMONT_JOBS="$jobs" bash scripts/windows/build-libraries.sh "$toolchain" "$libraries"

configure build-windows -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRIGMONT_WINDOWS_PREFIX="$libraries/prefix" \
    -DRIGMONT_TESTS="$([ "$run_tests" = 1 ] && echo ON || echo OFF)"
products=(Rigmont_VST3 Rigmont_Standalone rigmont-render)
tests=(rigmont_dsp_tests rigmont_shell_tests rigmont_state_fuzz rigmont_host_tests rigmont_editor_tests rigmont_module_holder)
if [ "$run_tests" = 1 ]; then
    step build-windows "Building build-windows/ (VST3, standalone, renderer and the test programs)" \
        cmake --build build-windows -j"$jobs" --target "${products[@]}" "${tests[@]}"
else
    step build-windows "Building build-windows/ (VST3, standalone, renderer)" \
        cmake --build build-windows -j"$jobs" --target "${products[@]}"
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)"
zip="$PWD/out/windows/Velmor-Rigmont-$version-windows-x64.zip"
setup="$PWD/out/windows/Velmor-Rigmont-$version-setup.exe"
stage=build-windows/package/Velmor-Rigmont
step windows-pack "Packing $(basename "$zip") (stripped binaries)" bash scripts/windows/pack.sh build-windows "$zip"

step windows-imports "Checking that the shipped Windows binaries import only Windows' own DLLs" \
    bash scripts/windows/check-imports.sh "$stage/Velmor-Rigmont.vst3/Contents/x86_64-win/Velmor-Rigmont.vst3" \
    "$stage/Velmor-Rigmont.exe" "$stage/rigmont-render.exe"
sed 's/^/    /' "$log_dir/windows-imports.log" | grep -v '^    $' | grep ':' || true

step windows-installer "Making $(basename "$setup") (NSIS)" bash scripts/windows/installer.sh "$stage" "$version" "$setup"

if [ "$run_tests" = 1 ]; then
    bash scripts/windows/run-tests.sh
fi

echo
echo "Windows package:   $zip"
echo "Windows installer: $setup"
