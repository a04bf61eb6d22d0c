#!/usr/bin/env bash
# The main job: install, build, install the plug-in for this user and
# render the demo guitar phrase through the rig.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

artefacts=build/Rigmont_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Velmor-Rigmont.vst3" "$HOME/.lv2/Velmor-Rigmont.lv2"
cp -r "$artefacts/VST3/Velmor-Rigmont.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Velmor-Rigmont.lv2" "$HOME/.lv2/"
echo "Installed the plug-in into $HOME/.vst3 and $HOME/.lv2; the standalone app is $artefacts/Standalone/Velmor-Rigmont"

mkdir -p out
./build/rigmont-render --demo-input 16 out/demo-rig.wav
echo "Rendered the demo phrase through the rig: out/demo-rig.wav"
