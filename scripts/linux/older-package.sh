#!/usr/bin/env bash
# Makes a stand-in for an older release of a Debian package, to test
# upgrades: the same files under an older version, plus one file that only
# the older release had (its path is printed), which an upgrade must remove.
#   older-package.sh PACKAGE.deb VERSION OUTPUT.deb
set -euo pipefail
deb="$1"
version="$2"
out="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

dpkg-deb -R "$deb" "$work/tree"
sed -i "s/^Version: .*/Version: $version/" "$work/tree/DEBIAN/control"
old_file=usr/lib/lv2/Velmor-Rigmont.lv2/presets.ttl
echo "# Presets of the older release" > "$work/tree/$old_file"
(cd "$work/tree" && md5sum "$old_file") >> "$work/tree/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz -b "$work/tree" "$out" > /dev/null
echo "/$old_file"
