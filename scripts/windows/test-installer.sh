#!/usr/bin/env bash
# Tests the Windows installer under Wine as a player meets it, in a fresh
# Wine prefix of its own (build-windows/wine-installer/) holding a user
# preset: the silent install puts every file where it belongs and registers
# the uninstaller; the installed renderer renders the demo as the Linux one
# does; JUCE's VST3 host loads the plug-in from Common Files\VST3; a second
# install is harmless; while a host holds the plug-in the uninstaller and
# the installer refuse; the silent uninstall leaves nothing but the user's preset; an
# older version is replaced cleanly. Run by run-tests.sh, on its display.
#   test-installer.sh SETUP.exe STAGE_FOLDER LINUX_RENDERS
set -euo pipefail
cd "$(dirname "$0")/../.."
setup="$(realpath "$1")"
stage="$(realpath "$2")"
references="$(realpath "$3")"
source scripts/steps.sh
log_dir="$PWD/build-windows/logs"
mkdir -p "$log_dir"
tests="$PWD/build-windows/tests"
work="$PWD/build-windows/installer-test"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)"

export WINEPREFIX="$PWD/build-windows/wine-installer"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko dialogs, no Linux menu entries for the shortcut, and no
# crash window (a crash ends the program, as in wine.sh).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmor-Rigmont'
install_dir='C:\Program Files\Velmor Audio\Velmor-Rigmont'
vst3_module='C:\Program Files\Common Files\VST3\Velmor-Rigmont.vst3\Contents\x86_64-win\Velmor-Rigmont.vst3'
drive_c="$WINEPREFIX/drive_c"
# Where each staged file must be installed (paths under C:\).
installed_files=(
    "Program Files/Common Files/VST3/Velmor-Rigmont.vst3/Contents/x86_64-win/Velmor-Rigmont.vst3:Velmor-Rigmont.vst3/Contents/x86_64-win/Velmor-Rigmont.vst3"
    "Program Files/Velmor Audio/Velmor-Rigmont/Velmor-Rigmont.exe:Velmor-Rigmont.exe"
    "Program Files/Velmor Audio/Velmor-Rigmont/rigmont-render.exe:rigmont-render.exe"
    "Program Files/Velmor Audio/Velmor-Rigmont/README.txt:README.txt"
    "Program Files/Velmor Audio/Velmor-Rigmont/TRADEMARKS.txt:TRADEMARKS.txt"
)
made_files=(
    "Program Files/Velmor Audio/Velmor-Rigmont/Uninstall.exe"
    "ProgramData/Microsoft/Windows/Start Menu/Programs/Velmor-Rigmont.lnk"
)

holder_pid=""
finish()
{
    [ -z "$holder_pid" ] || kill "$holder_pid" 2> /dev/null || true
    wineserver -k > /dev/null 2>&1 || true
}
trap finish EXIT

# The functions below run as steps, where a failing command does not stop
# the function by itself: each one that matters returns on failure.

# Every file of the prefix's C: drive, less the temporary folders.
list_drive()
{
    (cd "$drive_c" && find . \( -ipath './windows/temp' -o -ipath './users/*/Temp' -o -ipath './users/*/AppData/Local/Temp' \) \
        -prune -o -print) | sort
}

# Runs a Windows program and waits until every process of the prefix has
# ended (the uninstaller hands over to a copy of itself in %TEMP%).
run_and_wait()
{
    local status=0
    wine "$@" || status=$?
    wineserver -w
    return "$status"
}

preset_dir=""
fresh_prefix()
{
    rm -rf "$WINEPREFIX" "$work"
    mkdir -p "$work"
    wineboot -i || return 1
    wineserver -w
    # No window manager here either (see wine.sh).
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || return 1
    local appdata
    appdata="$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')" || return 1
    preset_dir="$(winepath -u "$appdata\\Velmor Audio\\Velmor-Rigmont\\Presets")" || return 1
    mkdir -p "$preset_dir"
    echo '<?xml version="1.0" encoding="UTF-8"?><VelmorRigmont presetName="My Lead"/>' > "$preset_dir/My Lead.vrig"
    cp "$preset_dir/My Lead.vrig" "$work/preset.vrig"
    list_drive > "$work/fresh.txt"
}
step installer-prefix "Making a fresh Wine prefix with a user preset (build-windows/wine-installer/)" fresh_prefix

# Every staged file in its place, unchanged; the uninstaller, the shortcut
# and the "Apps & features" entry with version VERSION.
expect_installed()
{
    local expected_version="$1" entry status=0
    for entry in "${installed_files[@]}"; do
        cmp "$drive_c/${entry%%:*}" "$stage/${entry#*:}" || status=1
    done
    for entry in "${made_files[@]}"; do
        [ -f "$drive_c/$entry" ] || { echo "missing: C:/$entry"; status=1; }
    done
    wine reg query "$uninstall_key" > "$work/entry.txt" || { echo "no $uninstall_key"; return 1; }
    tr -d '\r' < "$work/entry.txt" | sed 's/^ */    /'
    for value in "DisplayName.*Velmor-Rigmont" "DisplayVersion.*$expected_version" "Publisher.*Velmor Audio" \
        "UninstallString.*Uninstall.exe" "InstallLocation.*Velmor Audio.Velmor-Rigmont" "EstimatedSize.*0x[1-9a-f]"; do
        grep -q "$value" "$work/entry.txt" || { echo "the entry lacks $value"; status=1; }
    done
    return "$status"
}
install_silently()
{
    run_and_wait "$setup" /S || { echo "the installer failed"; return 1; }
    expect_installed "$version"
}
step installer-install "Installing silently (/S): every file in its place, the entry in Apps & features" install_silently

# The renderer and JUCE's VST3 host on the installed files, through the test
# programs' own comparison and hosting tests.
render_installed()
{
    local demo="$work/renders"
    mkdir -p "$demo"
    cp "$references/demo.wav" "$demo/"
    grep '^demo.wav' "$references/renders.txt" > "$demo/renders.txt" || return 1
    RIGMONT_LINUX_RENDERS="$demo" RIGMONT_RENDER_PROGRAM="$install_dir\\rigmont-render.exe" \
        run_and_wait "$tests/rigmont_shell_tests.exe" --gtest_filter='RenderReference.*'
}
step installer-render "Rendering the demo with the installed rigmont-render.exe (within 1e-6 of Linux's)" render_installed
host_installed() { RIGMONT_VST3_BUNDLE="$vst3_module" run_and_wait "$tests/rigmont_host_tests.exe"; }
step installer-host "Hosting the installed VST3 from Common Files\\VST3 (JUCE's VST3 host)" host_installed

install_again()
{
    run_and_wait "$setup" /S || { echo "the second install failed"; return 1; }
    expect_installed "$version" || return 1
    [ "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | grep -c 'Velmor-Rigmont')" -eq 1 ] ||
        { echo "more than one Velmor-Rigmont entry in Apps & features"; return 1; }
}
step installer-again "Installing the same version again: harmless" install_again

# A host holds the plug-in: the uninstaller (run in place, so that its exit
# code is its own) and the installer refuse and change nothing.
refuse_while_held()
{
    local line status
    coproc HOLDER { wine "$tests/rigmont_module_holder.exe" "$vst3_module" 2>&1; }
    holder_pid="$HOLDER_PID"
    read -r line <&"${HOLDER[0]}" || true
    echo "host: $line"
    [[ "$line" == loaded:* ]] || return 1
    # "_?=" takes the rest of the command line as it is, spaces and all,
    # which only a batch file hands over unquoted.
    printf '@"%s\\Uninstall.exe" /S _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$install_dir" "$install_dir" \
        > "$work/uninstall-in-place.bat"
    status=0
    wine cmd /c "$(winepath -w "$work/uninstall-in-place.bat")" || status=$?
    echo "uninstaller: exit code $status"
    [ "$status" -ne 0 ] || { echo "the uninstaller did not refuse"; return 1; }
    status=0
    wine "$setup" /S || status=$?
    echo "installer: exit code $status"
    [ "$status" -ne 0 ] || { echo "the installer did not refuse"; return 1; }
    expect_installed "$version" > /dev/null || { echo "a refused run changed the installation"; return 1; }
    local input="${HOLDER[1]}"
    exec {input}>&-
    read -r line <&"${HOLDER[0]}" || true
    echo "host: $line"
    status=0
    wait "$holder_pid" || status=$?
    holder_pid=""
    wineserver -w
    [[ "$line" == "still running:"* ]] && [ "$status" -eq 0 ]
}
step installer-in-use "While a host holds the plug-in, uninstalling and installing are refused" refuse_while_held

# Nothing is left but what was there before and the user's preset.
expect_nothing_left()
{
    local left
    left="$(list_drive | comm -13 "$work/fresh.txt" -)"
    [ -z "$left" ] || { echo "left behind:"; echo "$left"; return 1; }
    cmp "$preset_dir/My Lead.vrig" "$work/preset.vrig" || { echo "the user's preset is gone or changed"; return 1; }
    if wine reg query "$uninstall_key" > /dev/null 2>&1; then
        echo "the entry in Apps & features is still there"
        return 1
    fi
}
uninstall_silently()
{
    run_and_wait "$drive_c/Program Files/Velmor Audio/Velmor-Rigmont/Uninstall.exe" /S ||
        { echo "the uninstaller failed"; return 1; }
    expect_nothing_left
}
step installer-uninstall "Uninstalling silently: nothing left but the user's preset" uninstall_silently

# An older version whose VST3 bundle held one more file: installing this
# version over it removes that file and registers this version alone.
upgrade()
{
    local old_stage="$work/old-stage" old_file="Velmor-Rigmont.vst3/Contents/Resources/old-presets.txt"
    rm -rf "$old_stage"
    cp -r "$stage" "$old_stage"
    mkdir -p "$(dirname "$old_stage/$old_file")"
    echo "presets of the older version" > "$old_stage/$old_file"
    bash scripts/windows/installer.sh "$old_stage" 0.0.9 "$work/old-setup.exe" || return 1
    run_and_wait "$work/old-setup.exe" /S || { echo "the older installer failed"; return 1; }
    expect_installed 0.0.9 > /dev/null || { echo "the older version is not installed as it should be"; return 1; }
    [ -f "$drive_c/Program Files/Common Files/VST3/$old_file" ] || { echo "the older version did not install"; return 1; }
    run_and_wait "$setup" /S || { echo "the installer failed over the older version"; return 1; }
    expect_installed "$version" || return 1
    [ ! -e "$drive_c/Program Files/Common Files/VST3/$old_file" ] || { echo "the older version's $old_file is left"; return 1; }
    run_and_wait "$drive_c/Program Files/Velmor Audio/Velmor-Rigmont/Uninstall.exe" /S || return 1
    expect_nothing_left
}
step installer-upgrade "Installing over an older version (0.0.9) replaces it; uninstalling leaves nothing" upgrade

echo "    Windows installer: every check passed"
