#!/usr/bin/env bash
# Makes the Windows installer with Debian's NSIS from a folder staged by
# pack.sh, with the application's icon drawn from packaging/icon.
#   installer.sh STAGE_FOLDER VERSION SETUP.exe
set -euo pipefail
cd "$(dirname "$0")/../.."
stage="$(realpath "$1")"
version="$2"
setup="$(realpath -m "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The sizes Windows shows an icon at, in one .ico.
sizes=(16 24 32 48 256)
icons=()
for size in "${sizes[@]}"; do
    rsvg-convert -w "$size" -h "$size" packaging/icon/velmor-rigmont.svg -o "$work/icon-$size.png"
    icons+=("$work/icon-$size.png")
done
convert "${icons[@]}" "$work/velmor-rigmont.ico"

mkdir -p "$(dirname "$setup")"
makensis -V2 -WX -DVERSION="$version" -DSTAGE="$stage" -DICON="$work/velmor-rigmont.ico" -DOUTFILE="$setup" \
    packaging/windows/installer.nsi
echo "Made $setup ($(du -k "$setup" | cut -f1) KB)"
