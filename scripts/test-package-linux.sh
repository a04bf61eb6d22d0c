#!/usr/bin/env bash
# Tests the Debian package as a player meets it. First lintian and a look
# inside; then, in a fresh Debian 12 root (build/package-test/root), the
# package installed with apt-get, the plug-ins found by lv2ls and loaded by
# JUCE's hosting from /usr/lib, the installed renderer and standalone, a
# reinstall and the removal while a host holds the plug-in, an upgrade over
# an older version, and after each removal no file left behind.
#   test-package-linux.sh [PACKAGE.deb]   (default: what package-linux.sh made)
# Needs root (through sudo otherwise): it makes and enters the Debian root.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null 2>&1; then
        echo "test-package-linux.sh makes a Debian root with debootstrap and needs root: run it as root" >&2
        exit 1
    fi
    exec sudo --preserve-env=RIGMONT_JOBS,RIGMONT_WERROR bash "$0" "$@"
fi
bash scripts/install-deps.sh package
export CCACHE_BASEDIR="$PWD"
source scripts/steps.sh
jobs="${RIGMONT_JOBS:-$(nproc)}"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt 2>/dev/null || true)"
deb="$(realpath -m "${1:-out/linux/velmor-rigmont_${version}_amd64.deb}")"
if [ ! -f "$deb" ]; then
    echo "No package $deb: make it with bash scripts/package-linux.sh" >&2
    exit 1
fi
name="$(dpkg-deb -f "$deb" Package)"
version="$(dpkg-deb -f "$deb" Version)"
lv2_uri="https://velmor-audio.example/plugins/velmor-rigmont"
vst3_module=/usr/lib/vst3/Velmor-Rigmont.vst3/Contents/x86_64-linux/Velmor-Rigmont.so
work="$PWD/build/package-test"
root="$work/root"
mkdir -p "$work"

holder_pid=""
finish()
{
    [ -z "$holder_pid" ] || kill "$holder_pid" 2> /dev/null || true
    bash scripts/linux/unmount-root.sh "$root"
}
trap finish EXIT

# What lintian reports as informational stays (the JUCE-side details listed
# in the README); an error or a warning fails.
step package-lintian "Checking $(basename "$deb") with lintian (no error, no warning)" \
    lintian --fail-on error,warning --info "$deb"

# The functions below run as steps, where a failing command does not stop
# the function by itself: each one that matters returns on failure.

# Every path the package must hold, and nothing of the machine it was built on.
expected_paths=(
    /usr/lib/vst3/Velmor-Rigmont.vst3/Contents/x86_64-linux/Velmor-Rigmont.so
    /usr/lib/lv2/Velmor-Rigmont.lv2/manifest.ttl
    /usr/lib/lv2/Velmor-Rigmont.lv2/libVelmor-Rigmont.so
    /usr/bin/velmor-rigmont
    /usr/bin/rigmont-render
    /usr/share/applications/velmor-rigmont.desktop
    /usr/share/icons/hicolor/scalable/apps/velmor-rigmont.svg
    /usr/share/man/man1/rigmont-render.1.gz
    /usr/share/man/man1/velmor-rigmont.1.gz
    /usr/share/doc/velmor-rigmont/README.md
    /usr/share/doc/velmor-rigmont/TRADEMARKS.txt
    /usr/share/doc/velmor-rigmont/copyright
    /usr/share/doc/velmor-rigmont/changelog.gz
)
check_contents()
{
    local tree="$work/contents" status=0
    rm -rf "$tree"
    dpkg-deb -x "$deb" "$tree" || return 1
    for path in "${expected_paths[@]}"; do
        [ -f "$tree$path" ] || { echo "missing: $path"; status=1; }
    done
    [ -n "$(dpkg-deb -f "$deb" Depends)" ] || { echo "no Depends"; status=1; }
    desktop-file-validate "$tree/usr/share/applications/velmor-rigmont.desktop" || status=1
    if grep -rlF "$PWD" "$tree"; then
        echo "the files above hold the build's path $PWD"
        status=1
    fi
    return "$status"
}
step package-contents "Checking the package's files: layout, desktop entry, no build paths" check_contents

step build-package-test "Building the host test programs" \
    cmake --build build -j"$jobs" --target rigmont_host_tests rigmont_module_holder rigmont-render
step package-root "Making a fresh Debian 12 root in build/package-test/root/ (debootstrap)" \
    bash scripts/linux/fresh-root.sh "$root" lilv-utils
cp "$deb" "$root/tmp/new.deb"
cp build/tests/rigmont_host_tests build/tests/rigmont_module_holder "$root/tmp/"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
apt_in_root() { in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; }

# Every file and folder of the root, less what apt, dpkg and the logs keep.
list_root()
{
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./run -o -path ./root \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/cache -o -path ./var/log \) -prune -o -print) |
        sed 's|^\.||' | sort
}
# What a removal left: what is in the root now and was not in BEFORE. With
# INSTALLED (the listing taken once the package was installed), only paths
# of the package and paths that appeared after it was installed count: the
# first install also brought its dependencies, which stay, with whatever
# their own scripts made.
left_behind()
{
    local before="$1" installed="${2:-}"
    if [ -z "$installed" ]; then
        list_root | comm -13 "$before" -
        return
    fi
    list_root | comm -13 "$before" - |
        comm -12 - <({ dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\.||; s|/$||'; list_root | comm -13 "$installed" -; } | sort -u)
}
expect_nothing_left()
{
    local left
    left="$(left_behind "$@")"
    [ -z "$left" ] || { echo "left behind after the removal:"; echo "$left"; return 1; }
    if in_root dpkg-query -W -f='${Status}\n' "$name" 2> /dev/null | grep -q "ok installed"; then
        echo "$name is still installed"
        return 1
    fi
}
list_root > "$work/fresh.txt"

install_package()
{
    apt_in_root install ./tmp/new.deb || return 1
    list_root > "$work/installed.txt"
    in_root dpkg-query -W -f='${Version}\n' "$name" | grep -qx "$version" || return 1
    in_root dpkg --verify "$name"
}
step package-install "Installing $(basename "$deb") with apt-get in the fresh root" install_package

find_plugins()
{
    in_root lv2ls | grep -qx "$lv2_uri" || { echo "lv2ls does not list $lv2_uri"; return 1; }
    in_root lv2info "$lv2_uri" | grep -q "file:///usr/lib/lv2/Velmor-Rigmont.lv2/" ||
        { echo "lv2info does not find $lv2_uri in /usr/lib/lv2"; return 1; }
    in_root env RIGMONT_VST3_BUNDLE=/usr/lib/vst3/Velmor-Rigmont.vst3 RIGMONT_LV2_PATH=/usr/lib/lv2 \
        /tmp/rigmont_host_tests
}
step package-plugins "Finding the plug-ins (lv2ls) and hosting them from /usr/lib (JUCE's VST3 and LV2 hosts)" \
    find_plugins

# The installed renderer renders and pictures the editor as the build's
# does; the picture also shows that the editor finds its fonts (without
# them about 2.5 % of its pixels, all the text, are missing).
render_demo()
{
    in_root rigmont-render --quiet --demo-input 2 /tmp/demo.wav --snapshot /tmp/editor.png || return 1
    build/rigmont-render --quiet --demo-input 2 "$work/demo.wav" --snapshot "$work/editor.png" || return 1
    cmp "$root/tmp/demo.wav" "$work/demo.wav" || return 1
    local differing
    differing="$(compare -metric AE "$root/tmp/editor.png" "$work/editor.png" null: 2>&1 || true)"
    echo "editor pictures: $differing pixels differ"
    awk -v d="$differing" 'BEGIN { exit !(d + 0 == d && d < 1440 * 780 / 1000) }'
}
step package-render "Rendering the demo and picturing the editor with the installed rigmont-render (as the build's)" \
    render_demo

# The window test starts the installed application through this, inside the
# root, on the test's virtual display (X's abstract socket reaches the root).
cat > "$work/standalone-in-root.sh" << EOF
#!/bin/sh
mkdir -p "$root/tmp/home"
cp "\$XAUTHORITY" "$root/tmp/Xauthority"
exec chroot "$root" env -i HOME=/tmp/home DISPLAY="\$DISPLAY" XAUTHORITY=/tmp/Xauthority /usr/bin/velmor-rigmont
EOF
chmod +x "$work/standalone-in-root.sh"
step package-standalone "Opening the installed standalone's window under Xvfb" \
    bash tests/editor/standalone_window_test.sh "$work/standalone-in-root.sh"

# A host keeps the VST3 loaded through the reinstall and the removal; its
# code must still run afterwards. The holder answers once it has loaded the
# module and again when its input closes.
start_holder()
{
    coproc HOLDER { in_root /tmp/rigmont_module_holder "$vst3_module" 2>&1; }
    holder_pid="$HOLDER_PID"
    local line
    read -r line <&"${HOLDER[0]}" || true
    echo "host: $line"
    [[ "$line" == loaded:* ]]
}
stop_holder()
{
    local line status=0 input="${HOLDER[1]}"
    exec {input}>&-
    read -r line <&"${HOLDER[0]}" || true
    echo "host: $line"
    wait "$holder_pid" || status=$?
    holder_pid=""
    [[ "$line" == "still running:"* ]] && [ "$status" -eq 0 ]
}
reinstall_held()
{
    start_holder || return 1
    apt_in_root install --reinstall ./tmp/new.deb || return 1
    in_root dpkg --verify "$name"
}
step package-reinstall "Reinstalling the same version while a host holds the plug-in" reinstall_held

remove_held()
{
    apt_in_root remove "$name" || return 1
    stop_holder || return 1
    expect_nothing_left "$work/fresh.txt" "$work/installed.txt"
}
step package-remove "Removing it while the host holds the plug-in: the host runs on, no file is left" remove_held

upgrade()
{
    local old_file
    old_file="$(bash scripts/linux/older-package.sh "$deb" 0.0.9 "$root/tmp/old.deb")" || return 1
    list_root > "$work/before-upgrade.txt"
    apt_in_root install ./tmp/old.deb || return 1
    [ -f "$root$old_file" ] || { echo "the older version did not install $old_file"; return 1; }
    apt_in_root install ./tmp/new.deb || return 1
    in_root dpkg-query -W -f='${Version}\n' "$name" | grep -qx "$version" || { echo "not upgraded"; return 1; }
    [ ! -e "$root$old_file" ] || { echo "the upgrade left $old_file of the older version"; return 1; }
    in_root dpkg --verify "$name" || return 1
    [ "$(in_root lv2ls | grep -cx "$lv2_uri")" -eq 1 ] || { echo "lv2ls does not list the plug-in once"; return 1; }
    apt_in_root remove "$name" || return 1
    expect_nothing_left "$work/before-upgrade.txt"
}
step package-upgrade "Upgrading from an older version (0.0.9), then removing: nothing of either is left" upgrade

bash scripts/linux/unmount-root.sh "$root"
echo "Debian package: every check passed"
