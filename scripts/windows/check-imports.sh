#!/usr/bin/env bash
# Lists the DLLs each shipped Windows binary imports and fails when one is
# not a DLL that every Windows has (the MinGW runtime, zlib or a codec DLL
# would have to be shipped beside it).
#   check-imports.sh BUILD_FOLDER
set -euo pipefail
build="$1"
artefacts="$build/Rigmont_artefacts/Release"
binaries=(
    "$artefacts/VST3/Velmor-Rigmont.vst3/Contents/x86_64-win/Velmor-Rigmont.vst3"
    "$artefacts/Standalone/Velmor-Rigmont.exe"
    "$build/rigmont-render.exe"
)
# Windows' own system DLLs (compared in lower case).
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll crypt32.dll d2d1.dll d3d11.dll dwrite.dll dxgi.dll gdi32.dll
 imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll opengl32.dll rpcrt4.dll shell32.dll shlwapi.dll
 user32.dll version.dll winhttp.dll wininet.dll winmm.dll ws2_32.dll wsock32.dll dwmapi.dll uxtheme.dll
 setupapi.dll bcrypt.dll "
status=0
for binary in "${binaries[@]}"; do
    imports="$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\tDLL Name: //p' | sort -f | tr '\n' ' ')"
    echo "$(basename "$binary"): $imports"
    for dll in $imports; do
        case "$dll" in
            api-ms-win-*) continue ;;
        esac
        if [[ "$system_dlls" != *" ${dll,,} "* ]]; then
            echo "  $dll is not part of Windows: it would have to ship beside $(basename "$binary")" >&2
            status=1
        fi
    done
done
exit "$status"
