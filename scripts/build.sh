#!/usr/bin/env bash
# Configures ./build (Release, Ninja) and builds the given targets, or
# everything when none is given.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
source scripts/steps.sh

configure build
if [ "$#" -gt 0 ]; then
    step build "Building $*" cmake --build build -j"$(nproc)" --target "$@"
else
    step build "Building everything (plug-in, programs and tests)" cmake --build build -j"$(nproc)"
fi
