#!/usr/bin/env bash
# Lists the DLLs each Windows binary imports and fails when one is not a DLL
# that every Windows has (the MinGW runtime, zlib or a codec DLL would have
# to be shipped beside it).
#   check-imports.sh BINARY...
set -euo pipefail
# Windows' own system DLLs (compared in lower case).
system_dlls=(advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32 kernel32 msvcrt
    ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi user32 uxtheme version winhttp wininet winmm ws2_32 wsock32)
allowed=" $(printf '%s.dll ' "${system_dlls[@]}")"
status=0
for binary in "$@"; do
    imports="$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\tDLL Name: //p' | sort -f | tr '\n' ' ')"
    echo "$(basename "$binary"): $imports"
    for dll in $imports; do
        case "$dll" in
            api-ms-win-*) continue ;;
        esac
        if [[ "$allowed" != *" ${dll,,} "* ]]; then
            echo "  $dll is not part of Windows: it would have to ship beside $(basename "$binary")" >&2
            status=1
        fi
    done
done
exit "$status"
