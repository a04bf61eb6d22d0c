#!/usr/bin/env bash
# Debian's LV2 tools must find the bundle by its URI and read its name,
# vendor and class. (Processing through the LV2 wrapper is checked by the
# host tests.)
set -euo pipefail
bundle_dir="$1"   # folder holding Velmor-Rigmont.lv2
uri="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The system's bundles too: the plug-in classes are defined in lv2core.
export LV2_PATH="$bundle_dir:/usr/lib/lv2"
lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }
lv2info "$uri" > "$work/info.txt"
grep -q "Velmor-Rigmont" "$work/info.txt" || { echo "lv2info shows no name"; cat "$work/info.txt"; exit 1; }
grep -q "Velmor Audio" "$work/info.txt" || { echo "lv2info shows no vendor"; exit 1; }
# Hosts file plug-ins under this class; without one they show "Plugin".
grep -Eq "^\s*Class:\s+Amplifier Plugin$" "$work/info.txt" || { echo "lv2info shows no amplifier class"; grep Class "$work/info.txt"; exit 1; }

# The maintainer's address is an e-mail address, not a file in the bundle.
grep -Eq "^\s*Author Email:\s+mailto:[^/]+@" "$work/info.txt" || { echo "lv2info shows no mailto: address"; grep Email "$work/info.txt"; exit 1; }

echo "LV2 bundle found by its URI with name, vendor, class and address: 1 passed, 0 failed"
