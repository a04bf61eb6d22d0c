#!/usr/bin/env bash
# Packs the Windows VST3 bundle, the standalone app and the renderer, with a
# short text on where each goes, into one zip.
#   pack.sh BUILD_FOLDER ZIP
set -euo pipefail
build="$1"
zip="$2"
artefacts="$build/Rigmont_artefacts/Release"
stage="$build/package/Velmor-Rigmont"

rm -rf "$build/package"
mkdir -p "$stage" "$(dirname "$zip")"
cp -r "$artefacts/VST3/Velmor-Rigmont.vst3" "$stage/"
cp "$artefacts/Standalone/Velmor-Rigmont.exe" "$build/rigmont-render.exe" "$stage/"
# Windows' own editors want CR LF line ends.
sed 's/$/\r/' > "$stage/README.txt" << 'TEXT'
Velmor-Rigmont for 64-bit Windows

Velmor-Rigmont.vst3      The VST3 plug-in (a folder). Copy the whole folder into
                         C:\Program Files\Common Files\VST3
                         and let your host rescan its plug-ins.
Velmor-Rigmont.exe       The standalone application. Put it anywhere (for
                         example C:\Program Files\Velmor Audio) and start it.
rigmont-render.exe       The command-line renderer: renders audio files through
                         the plug-in offline. Put it anywhere; run
                         rigmont-render.exe --help for its options.

User presets are kept in %APPDATA%\Velmor Audio\Velmor-Rigmont\Presets,
shared by the plug-in, the application and the renderer.
Nothing else needs installing: the programs carry their own runtime.
TEXT
rm -f "$zip"
(cd "$build/package" && cmake -E tar cf "$zip" --format=zip Velmor-Rigmont)
echo "Packed $zip:"
(cd "$build/package" && find Velmor-Rigmont -type f | sort)
