#!/usr/bin/env bash
# Unmounts whatever is mounted inside a root made by fresh-root.sh, deepest
# first, so that the folder can be removed without reaching into /proc.
#   unmount-root.sh FOLDER
set -euo pipefail
root="$(realpath -m "$1")"
awk -v root="$root/" 'index($2 "/", root) == 1 { print $2 }' /proc/mounts | sort -r |
    while read -r mounted; do umount -l "$mounted"; done
