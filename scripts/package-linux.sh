#!/usr/bin/env bash
# Builds what the Debian package holds in build/ (reusing what is built) and
# makes out/linux/velmor-rigmont_<version>_amd64.deb with CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
export CCACHE_BASEDIR="$PWD"
source scripts/steps.sh
jobs="${RIGMONT_JOBS:-$(nproc)}"

configure build
step build-package "Building the plug-ins, the programs and the package's documents" \
    cmake --build build -j"$jobs" --target Rigmont_VST3 Rigmont_LV2 Rigmont_Standalone rigmont-render rigmont_package_files

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)"
deb="velmor-rigmont_${version}_$(dpkg --print-architecture).deb"
make_package()
{
    rm -rf build/cpack
    cpack --config build/CPackConfig.cmake -B build/cpack
    mkdir -p out/linux
    cp "build/cpack/$deb" "out/linux/$deb"
}
step package-linux "Packing out/linux/$deb" make_package

echo
echo "Debian package: $PWD/out/linux/$deb ($(du -k "out/linux/$deb" | cut -f1) KB)"
