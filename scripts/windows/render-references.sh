#!/usr/bin/env bash
# Renders the demo phrase (as scripts/run.sh does) and a phrase through each
# of the 16 factory presets with a renderer built here, into a folder with a
# list of what was rendered: renders.txt, one "FILE<TAB>ARGUMENTS" line per
# render. The Windows tests render the same arguments with rigmont-render.exe
# and compare (tests/app/RenderReferenceTest.cpp).
#   render-references.sh RENDERER FOLDER
set -euo pipefail
renderer="$1"
folder="$2"
rm -rf "$folder"
mkdir -p "$folder"

render()
{
    local name="$1"
    shift
    "$renderer" --quiet "$@" "$folder/$name"
    printf '%s\t%s\n' "$name" "$*" >> "$folder/renders.txt"
}

render demo.wav --demo-input 16
for preset in $(seq 0 15); do
    render "preset-$preset.wav" --preset "$preset" --demo-input 4
done
echo "$(wc -l < "$folder/renders.txt") renders in $folder"
