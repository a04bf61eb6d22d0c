#!/usr/bin/env bash
# Stages the Windows VST3 bundle, the standalone app and the renderer,
# stripped, with a short text on where each goes and the trademark notice,
# in BUILD_FOLDER/package/Velmor-Rigmont (the installer is made from there),
# and packs that folder into one zip.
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
# Symbols serve only a debugger on the build machine; without them each
# binary is a third smaller.
for binary in "$stage/Velmor-Rigmont.vst3/Contents/x86_64-win/Velmor-Rigmont.vst3" \
    "$stage/Velmor-Rigmont.exe" "$stage/rigmont-render.exe"; do
    x86_64-w64-mingw32-strip --strip-all "$binary"
done
# Windows' own editors want CR LF line ends.
sed 's/$/\r/' "$build/packaging/TRADEMARKS.txt" > "$stage/TRADEMARKS.txt"
sed 's/$/\r/' > "$stage/README.txt" << 'TEXT'
Velmor-Rigmont for 64-bit Windows

The installer (Velmor-Rigmont-<version>-setup.exe) puts each part where it
belongs and adds Velmor-Rigmont to the Start menu and to "Apps & features",
from where it is removed again. From the zip, put them there yourself:

Velmor-Rigmont.vst3      The VST3 plug-in (a folder). Copy the whole folder into
                         C:\Program Files\Common Files\VST3
                         and let your host rescan its plug-ins.
Velmor-Rigmont.exe       The standalone application. Put it anywhere (the
                         installer uses C:\Program Files\Velmor Audio\Velmor-Rigmont)
                         and start it.
rigmont-render.exe       The command-line renderer: renders audio files through
                         the plug-in offline. Put it anywhere; run
                         rigmont-render.exe --help for its options.

User presets are kept in %APPDATA%\Velmor Audio\Velmor-Rigmont\Presets,
shared by the plug-in, the application and the renderer; uninstalling
leaves them.
Nothing else needs installing: the programs carry their own runtime.
TEXT
rm -f "$zip"
(cd "$build/package" && cmake -E tar cf "$zip" --format=zip Velmor-Rigmont)
echo "Packed $zip:"
(cd "$build/package" && find Velmor-Rigmont -type f | sort | while read -r file; do
    echo "  $file ($(du -k "$file" | cut -f1) KB)"
done)
