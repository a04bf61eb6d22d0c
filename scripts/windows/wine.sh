# Sourced by the scripts that run Windows programs (not run on its own): the
# project's own Wine prefix, build-windows/wine/, quiet and without Mono or
# Gecko installer dialogs, and one wineserver for the whole run.

export WINEPREFIX="$PWD/build-windows/wine"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Makes the prefix on first use and keeps one wineserver running. A server
# still running (wineboot's, or one left by a killed run, perhaps outside
# this display) makes "wineserver -p" fail, so it is ended first. The tests
# move the user's application data folder and put it back; a run that was
# killed midway may have left it moved, so it is set back first.
start_wine()
{
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i
    wineserver -k > /dev/null 2>&1 || true
    wineserver -w
    wineserver -p
    wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
        /v AppData /t REG_EXPAND_SZ /d '%USERPROFILE%\AppData\Roaming' /f
}
stop_wine() { wineserver -k > /dev/null 2>&1 || true; }
