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
        echo "validators: $label passed: $summary"
    else
        echo "validators: $label FAILED (status $status): $summary; its output ends:"
        tail -n 40 "$out"
        failed=1
    fi
    rm -f "$out"
}

run "vst3-validator -e" vst3Count "$tools/vst3-validator" -e "$bundle"

for seed in "${seeds[@]}"; do
    run "pluginval strictness 10, seed $seed" pluginvalCount \
        xvfb-run -a "$tools/pluginval" --strictness-level 10 --random-seed "$seed" \
        --timeout-ms 300000 --validate "$bundle"
done

if [ "$failed" -ne 0 ]; then
    echo "validators: failed; full output in $log" >&2
    exit 1
fi
echo "validators: all passed; details in $log"
