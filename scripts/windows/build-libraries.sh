#!/usr/bin/env bash
# Builds the static Windows libraries the cross-build links and Debian has
# no MinGW build of: FLAC, Ogg and Vorbis (JUCE's audio readers) and libpng
# and libjpeg (JUCE's image codecs), from Debian bookworm's own source
# packages, plus GoogleTest for the test programs. zlib comes ready-made
# from libz-mingw-w64-dev.
#
#   build-libraries.sh TOOLCHAIN_FILE WORK_FOLDER
#
# Sources come through apt-get source with a private apt configuration that
# lists bookworm's deb-src archive, so the system's apt sources are never
# touched. Everything lands in WORK_FOLDER/prefix; a stamp naming the source
# versions makes a second run a no-op.
set -euo pipefail

toolchain="$1"
work="$2"
prefix="$work/prefix"
sources="$work/sources"
mingw_root=/usr/x86_64-w64-mingw32

# Source package and the upstream version it must carry (what bookworm
# ships); a newer Debian revision of the same upstream release (a security
# fix) is taken as it comes.
packages=(
    "libogg 1.3.5"
    "libvorbis 1.3.7"
    "flac 1.4.2"
    "libpng1.6 1.6.39"
    "libjpeg-turbo 2.1.5"
)
stamp="$prefix/.built-from"
# Also rebuilt when this script changes.
wanted="$(printf '%s\n' "${packages[@]}") googletest $(dpkg-query -W -f='${Version}' googletest) $(sha1sum < "$0")"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    echo "Static Windows libraries already built in $prefix"
    exit 0
fi
rm -rf "$prefix" "$work/build"
mkdir -p "$prefix" "$sources" "$work/build"

# A private apt configuration that only knows bookworm's source archive.
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$apt_dir/preferences.d"
cat > "$apt_dir/sources.list" << SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
SOURCES
cat > "$apt_dir/apt.conf" << CONF
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::Etc::preferencesparts "$apt_dir/preferences.d";
Dir::State::lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "root";
CONF
export APT_CONFIG="$apt_dir/apt.conf"

fetch ()
{
    local package="$1" upstream="$2"
    if ! compgen -G "$sources/${package}_${upstream}*.dsc" > /dev/null; then
        [ -f "$apt_dir/lists/.updated" ] || { apt-get update && touch "$apt_dir/lists/.updated"; }
        (cd "$sources" && apt-get source --download-only "$package")
    fi
    local dsc
    dsc="$(compgen -G "$sources/${package}_${upstream}*.dsc" | sort | tail -n 1 || true)"
    if [ -z "$dsc" ]; then
        echo "bookworm's $package is not version $upstream: $(ls "$sources" | grep "^${package}_" | tr '\n' ' ')" >&2
        exit 1
    fi
    rm -rf "$sources/$package"
    dpkg-source --no-check -x "$dsc" "$sources/$package" > /dev/null
    echo "Source: $(basename "$dsc" .dsc)"
}

cmake_build ()
{
    local name="$1" source="$2"
    shift 2
    cmake -S "$source" -B "$work/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRIGMONT_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DBUILD_SHARED_LIBS=OFF "$@"
    cmake --build "$work/build/$name" -j"${RIGMONT_JOBS:-2}"
    cmake --install "$work/build/$name"
}

for entry in "${packages[@]}"; do
    fetch $entry
done

cmake_build ogg "$sources/libogg" -DINSTALL_DOCS=OFF
cmake_build vorbis "$sources/libvorbis"
# JUCE reads native FLAC only; the stack protector and fortify options
# would pull in MinGW's libssp DLL.
cmake_build flac "$sources/flac" -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
# The static zlib, so that nothing imports zlib1.dll.
cmake_build png "$sources/libpng1.6" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -Dld-version-script=OFF -DZLIB_LIBRARY="$mingw_root/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw_root/include"
# The SIMD paths need nasm and only speed up JPEG decoding, which the
# product never does on a hot path.
cmake_build jpeg "$sources/libjpeg-turbo" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# JUCE asks for libjpeg's internal declarations too, as Debian's package
# provides them.
cp "$sources/libjpeg-turbo/jpegint.h" "$prefix/include/"
# JUCE includes jpeglib.h inside a namespace and then names that
# namespace's "boolean"; the Windows header declares it only when the
# Windows headers have not (they have, in JUCE), so declare it always. The
# type is the same unsigned char either way.
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* declared here also after rpcndr.h, for JUCE */|' "$prefix/include/jconfig.h"
cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF

echo "$wanted" > "$stamp"
echo "Static Windows libraries built in $prefix"
