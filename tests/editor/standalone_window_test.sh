#!/usr/bin/env bash
# Starts the standalone app on a virtual X display, waits for its window,
# checks the window's size and that it draws something, then closes it.
# Usage: standalone_window_test.sh PATH/TO/Velmor-Rigmont
set -euo pipefail

app="$1"

# Re-run inside a virtual display of our own.
if [ -z "${RIGMONT_ON_VIRTUAL_DISPLAY:-}" ]; then
    exec env RIGMONT_ON_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

work="$(mktemp -d)"
pid=""
cleanup()
{
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/app: /' "$work/app.log" >&2
    exit 1
}

# A home of its own: the app keeps its settings (and any presets) there.
HOME="$work" "$app" >"$work/app.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || fail "the app quit before showing its window"
    window="$(xdotool search --onlyvisible --name '^Velmor-Rigmont$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window named Velmor-Rigmont appeared"

# Give the first paint a moment to reach the screen.
sleep 2

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window: ${WIDTH}x${HEIGHT}"
# The editor opens at 1296 x 702; the app's own frame may add a title bar and
# a notice strip above it, but nothing at the sides.
[ "$WIDTH" -ge 1296 ] && [ "$WIDTH" -le 1310 ] || fail "window width $WIDTH, expected the editor's 1296"
[ "$HEIGHT" -ge 702 ] && [ "$HEIGHT" -le 800 ] || fail "window height $HEIGHT, expected the editor's 702 and the app's frame"

import -window root "$work/screen.png" || fail "could not take a screenshot"
spread="$(convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:)"
echo "grey-level spread of the window: $spread"
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the window looks blank (spread $spread)"

kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    fail "the app did not quit after SIGTERM"
fi
pid=""
echo "PASS"
