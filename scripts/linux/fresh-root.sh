#!/usr/bin/env bash
# Makes a fresh Debian 12 root with debootstrap (the minimal variant), with
# the same Debian archives as this machine's apt and the given packages
# installed, then mounts its /proc and /dev/pts. Needs root. An earlier root in FOLDER is
# unmounted and removed first.
#   fresh-root.sh FOLDER [PACKAGE...]
set -euo pipefail
root="$1"
shift
here="$(dirname "$0")"

bash "$here/unmount-root.sh" "$root"
rm -rf "$root"
mkdir -p "$(dirname "$root")"

# This machine's Debian archives (the main archive, its updates and security).
sources="$(apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT) $(LABEL)' 'Created-By: Packages' |
    awk '$4 ~ /^Debian/ { print "deb " $1 " " $2 " " $3 }' | sort -u)"
mirror="$(awk '$3 == "bookworm" { print $2; exit }' <<< "$sources")"
mirror="${mirror:-http://deb.debian.org/debian}"

debootstrap --variant=minbase bookworm "$root" "$mirror"
[ -z "$sources" ] || echo "$sources" > "$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
# A pseudo-terminal instance of its own, for apt's log.
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"

chroot "$root" apt-get update -qq
if [ "$#" -gt 0 ]; then
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
fi
chroot "$root" apt-get clean
