#!/usr/bin/env bash
# The main job: install, build the plug-in and the renderer, install the
# plug-in for this user and render the demo guitar phrase through the rig.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh Rigmont_VST3 Rigmont_LV2 Rigmont_Standalone rigmont-render
source scripts/steps.sh

artefacts="$PWD/build/Rigmont_artefacts/Release"
vst3="$HOME/.vst3/Velmor-Rigmont.vst3"
lv2="$HOME/.lv2/Velmor-Rigmont.lv2"
rendered="$PWD/out/demo-rig.wav"

install_plugin ()
{
    mkdir -p "$HOME/.vst3" "$HOME/.lv2"
    rm -rf "$vst3" "$lv2"
    cp -r "$artefacts/VST3/Velmor-Rigmont.vst3" "$vst3"
    cp -r "$artefacts/LV2/Velmor-Rigmont.lv2" "$lv2"
}
step install-plugin "Installing the plug-in into ~/.vst3 and ~/.lv2" install_plugin

mkdir -p out
step render "Rendering the demo phrase through the rig" \
    ./build/rigmont-render --quiet --demo-input 16 "$rendered"

echo
echo "Rendered demo phrase: $rendered"
echo "VST3 plug-in:         $vst3"
echo "LV2 plug-in:          $lv2"
echo "Standalone app:       $artefacts/Standalone/Velmor-Rigmont"
