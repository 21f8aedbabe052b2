#!/usr/bin/env bash
# On an arm64 machine the packages of Architecture all are its own; in an
# amd64 root that takes arm64 packages, an arm64 package's dependency on one
# is met only when it is marked Multi-Arch: foreign (as the fonts are). This
# installs each such dependency of the given package that is not marked so
# from a copy marked so, so that apt installs the package as it would on an
# arm64 machine, and names them.
#
# usage: mark-foreign.sh PACKAGE.deb   (as root, in the emulation's root)
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=$(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/ *| */\n/g; s/, */\n/g' | sed '/^$/d')
for name in $names; do
    fields=$(apt-cache show --no-all-versions "$name" 2>/dev/null || true)
    grep -qx 'Architecture: all' <<<"$fields" || continue
    ! grep -qx 'Multi-Arch: foreign' <<<"$fields" || continue
    (cd "$work" && apt-get download -q "$name")
    dpkg-deb -R "$work/$name"_*.deb "$work/$name"
    sed -i '/^Multi-Arch:/d; $a Multi-Arch: foreign' "$work/$name/DEBIAN/control"
    dpkg-deb -b "$work/$name" "$work/$name-foreign.deb" >/dev/null
    apt-get install -y -q --no-install-recommends "$work/$name-foreign.deb"
    echo "marked Multi-Arch: foreign for this root: $name"
done
