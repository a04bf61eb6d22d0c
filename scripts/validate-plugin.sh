#!/usr/bin/env bash
# Runs the two standard plug-in validators on the built VST3 bundle:
# Steinberg's vst3-validator with its extended suite, and pluginval at its
# strictest with fixed seeds so a failure repeats. They are built by hand
# from their public sources (see the README) and looked for in the folder
# RIGMONT_VALIDATORS names, then in the per-user folder
# ${XDG_DATA_HOME:-~/.local/share}/velmor-rigmont/validators; without them
# this step is skipped. Full output goes to build/validators.log.
#   --windows  validates the Windows bundle packed in build-windows/ under
#              Wine instead, with the Windows builds from the folder's windows/
#              subfolder (validator.exe, pluginval.exe); output in
#              build-windows/validators.log
set -euo pipefail
cd "$(dirname "$0")/.."
windows=0
case "${1:-}" in
    "") ;;
    --windows) windows=1 ;;
    *) echo "usage: bash scripts/validate-plugin.sh [--windows]" >&2; exit 2 ;;
esac

user_folder="${XDG_DATA_HOME:-$HOME/.local/share}/velmor-rigmont/validators"
if [ "$windows" = 1 ]; then
    name="validators (Windows)"
    subfolder=/windows
    vst3_validator=validator.exe
    pluginval=pluginval.exe
    # The stripped bundle that ships (scripts/windows/pack.sh).
    bundle="build-windows/package/Velmor-Rigmont/Velmor-Rigmont.vst3"
    log="build-windows/validators.log"
else
    name="validators"
    subfolder=
    vst3_validator=vst3-validator
    pluginval=pluginval
    bundle="build/Rigmont_artefacts/Release/VST3/Velmor-Rigmont.vst3"
    log="build/validators.log"
fi
seeds=(0x3be40da 0x1234 0x7)

# The first folder that holds either validator is used.
tools=
searched=
for folder in ${RIGMONT_VALIDATORS:+"$RIGMONT_VALIDATORS"} "$user_folder"; do
    searched+="${searched:+ or }$folder$subfolder"
    if [ -x "$folder$subfolder/$vst3_validator" ] || [ -x "$folder$subfolder/$pluginval" ]; then
        tools="$folder$subfolder"
        break
    fi
done
if [ -z "$tools" ]; then
    echo "$name: skipped, neither $vst3_validator nor $pluginval in $searched"
    exit 0
fi
# The line below is printed once, not again inside the virtual display.
if [ -z "${RIGMONT_VALIDATORS_DISPLAY:-}" ]; then
    if [ ! -x "$tools/$pluginval" ]; then
        echo "$name: only $vst3_validator from $tools (no $pluginval there)"
    elif [ ! -x "$tools/$vst3_validator" ]; then
        echo "$name: only $pluginval from $tools (no $vst3_validator there)"
    else
        echo "$name: $vst3_validator and $pluginval from $tools"
    fi
fi
if [ ! -d "$bundle" ]; then
    echo "$name: no $bundle; build it first" >&2
    exit 1
fi

# pluginval opens the plug-in's editor. Under Wine the whole run goes into
# one virtual display of its own, so that one Wine desktop and wineserver
# serve every run.
if [ "$windows" = 1 ] && [ -z "${RIGMONT_VALIDATORS_DISPLAY:-}" ]; then
    exec env RIGMONT_VALIDATORS_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1200x24" \
        bash "$PWD/scripts/validate-plugin.sh" --windows
fi

mkdir -p "$(dirname "$log")"
: > "$log"
failed=0

# The validators' own counts, read from their output.
vst3Count() { grep '^Result:' | tail -n 1; }
pluginvalCount() { echo "$(grep -c '^!!! Test') failed checks"; }

# Runs one validator, appending its output to the log; prints one line with
# the time taken and the count, and the end of the output on failure.
run()
{
    local label="$1" count="$2"
    shift 2
    local out start=$SECONDS status=0
    out="$(mktemp)"
    "$@" > "$out" 2>&1 || status=$?
    { echo "===== $label: $*"; cat "$out"; } >> "$log"
    local summary="$($count < "$out" || true) in $((SECONDS - start)) s"
    if [ "$status" -eq 0 ]; then
        echo "$name: $label passed: $summary"
    else
        echo "$name: $label FAILED (status $status): $summary; its output ends:"
        tail -n 40 "$out"
        failed=1
    fi
    rm -f "$out"
}

if [ "$windows" = 1 ]; then
    source scripts/windows/wine.sh
    trap stop_wine EXIT
    if ! start_wine >> "$log" 2>&1; then
        echo "$name: Wine did not start in build-windows/wine/; its output is in $log" >&2
        exit 1
    fi
    # Windows programs take the bundle as a Windows path (Wine's Z: drive).
    target="$(winepath -w "$bundle")"
    vst3_host=(wine)
    pluginval_host=(wine)
else
    target="$bundle"
    vst3_host=()
    pluginval_host=(xvfb-run -a)
fi

if [ -x "$tools/$vst3_validator" ]; then
    run "vst3-validator -e" vst3Count "${vst3_host[@]}" "$tools/$vst3_validator" -e "$target"
fi
if [ -x "$tools/$pluginval" ]; then
    for seed in "${seeds[@]}"; do
        run "pluginval strictness 10, seed $seed" pluginvalCount \
            "${pluginval_host[@]}" "$tools/$pluginval" --strictness-level 10 --random-seed "$seed" \
            --timeout-ms 300000 --validate "$target"
    done
fi

if [ "$failed" -ne 0 ]; then
    echo "$name: failed; full output in $log" >&2
    exit 1
fi
echo "$name: all passed; details in $log"
