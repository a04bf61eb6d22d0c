#!/usr/bin/env bash
# Runs the two standard plug-in validators on the built VST3 bundle:
# Steinberg's vst3-validator with its extended suite, and pluginval at its
# strictest with fixed seeds so a failure repeats. They live in shared/tools
# beside the checkout (RIGMONT_VALIDATORS overrides the folder); without it
# this step is skipped. Full output goes to build/validators.log.
set -euo pipefail
cd "$(dirname "$0")/.."

tools="${RIGMONT_VALIDATORS:-$(dirname "$PWD")/shared/tools}"
bundle="build/Rigmont_artefacts/Release/VST3/Velmor-Rigmont.vst3"
log="build/validators.log"
seeds=(0x3be40da 0x1234 0x7)

if [ ! -d "$tools" ]; then
    echo "validators: no $tools, skipped"
    exit 0
fi
if [ ! -d "$bundle" ]; then
    echo "validators: no $bundle; build first" >&2
    exit 1
fi

: > "$log"
failed=0

# Runs one validator, appending its output to the log; prints one line.
run()
{
    local label="$1"
    shift
    local start=$SECONDS status=0
    echo "===== $label: $*" >> "$log"
    "$@" >> "$log" 2>&1 || status=$?
    local seconds=$((SECONDS - start))
    if [ "$status" -eq 0 ]; then
        echo "validators: $label passed (${seconds} s)"
    else
        echo "validators: $label FAILED with status $status (${seconds} s)"
        failed=1
    fi
}

run "vst3-validator -e" "$tools/vst3-validator" -e "$bundle"

for seed in "${seeds[@]}"; do
    run "pluginval strictness 10, seed $seed" \
        xvfb-run -a "$tools/pluginval" --strictness-level 10 --random-seed "$seed" \
        --timeout-ms 300000 --validate "$bundle"
done

if [ "$failed" -ne 0 ]; then
    echo "validators: failures; the end of $log:"
    tail -n 60 "$log"
    exit 1
fi
echo "validators: all passed; details in $log"
