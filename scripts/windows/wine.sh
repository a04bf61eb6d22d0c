# Sourced by the scripts that run Windows programs (not run on its own): the
# project's own Wine prefix, build-windows/wine/, quiet and without Mono or
# Gecko installer dialogs, and one wineserver for the whole run.

export WINEPREFIX="$PWD/build-windows/wine"
export WINEARCH=win64
export WINEDEBUG=-all
# A program that crashes ends at once with the fault's address (look it up
# with x86_64-w64-mingw32-nm or objdump -d on the unstripped binary), rather
# than wait in winedbg's crash window, which nobody closes on a virtual
# display; for a backtrace, run the program under winedbg by hand.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Wine's Recycle Bin is the Unix user's trash, in the XDG data folder: the
# presets the tests delete go to the build's own (emptied at each start),
# and so do Wine's menu entries.
export XDG_DATA_HOME="$PWD/build-windows/wine-data"

# Makes the prefix on first use and keeps one wineserver running. A server
# still running (wineboot's, or one left by a killed run, perhaps outside
# this display) makes "wineserver -p" fail, so it is ended first. The tests
# move the user's application data folder and put it back; a run that was
# killed midway may have left it moved, so it is set back first.
start_wine()
{
    rm -rf "$XDG_DATA_HOME/Trash"
    mkdir -p "$XDG_DATA_HOME"
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i
    wineserver -k > /dev/null 2>&1 || true
    wineserver -w
    wineserver -p
    wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
        /v AppData /t REG_EXPAND_SZ /d '%USERPROFILE%\AppData\Roaming' /f
    unmanaged_windows
}

# The virtual display has no window manager: left to expect one, Wine waits
# 2 s for it at every window hidden or closed (a dialog with its four shadow
# windows: 10 s).
unmanaged_windows() { wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f; }
stop_wine() { wineserver -k > /dev/null 2>&1 || true; }
